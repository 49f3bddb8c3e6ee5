[Form]
VerStr=KS0.9.0.1
Caption=Simulation Setup

[TLabel]
StartZ=Start Z:
Label1=Start X:
Label2=X to A distance:
Label3=Knife turning:
Label4=Primary knife color
Label5=Secondary knife color

[TCheckBox]
CheckBox3=Use Ref. point
CheckBox1=Display X knife
CheckBox2=Display A knife

[TAdvGlowButton]
SpeedButton1=OK
