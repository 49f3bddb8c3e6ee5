[Form]
VerStr=KS0.9.0.1
Caption=Properties

[TTabSheet]
TabSheet1=Position
TabSheet2=Speed
TabSheet3=3D

[TLabel]
Label1=Left point:
Label2=Right point:
Radius=Radius:
center=Center:

[TRadioButton]
None3D=None
Custom3D=Custom
