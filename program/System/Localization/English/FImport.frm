[Form]
VerStr=KS0.9.0.1
Caption=Import...v 1.0 from DXF R14

[TLabel]
Label1=File:

[TSpeedButton]
SpeedButton1=...

[TAdvGlowButton]
ImportBtn=Import
StornoBtn=Cancel
