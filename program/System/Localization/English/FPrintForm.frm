[Form]
VerStr=KS0.9.0.1
Caption=Print preview

[TGroupBox]
GroupBox1=Print options
GroupBox2=Move preview

[TLabel]
Label1=Workpiece size:
Label3=Size: (%)
Label4=Pages:
Label5=to
Label6=Copies
Label7=Print:
Label8=Page

[TCheckBox]
CheckBox1=Fit to page
CheckBox2=Dimensions
CheckBox3=Vertical lines
CheckBox4=Centre lines

[TRadioButton]
RadioButton1=Current page
RadioButton2=From
RadioButton3=All

[TSpeedButton]
SpeedButton5H= Up 
SpeedButton7H= Left 
SpeedButton4H= Right 
SpeedButton6H= Down 

[TAdvGlowButton]
AdvGlowButton1=&Print
AdvGlowButton2=Cancel
AdvGlowButton7=Printer properties
