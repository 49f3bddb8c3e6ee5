[Form]
VerStr=KS0.9.0.1
Caption=About

[TLabel]
Label1=Kestrane
Label3=CAM for two-axis CNC lathes

[TAdvGlowButton]
SpeedButton1=&OK
