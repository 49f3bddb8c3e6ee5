[Form]
VerStr=KS0.9.0.1
Caption=Preferences

[TTabSheet]
TabSheet1=General Preferences
TabSheet2=Editor Preferences
TabSheet3=Folders

[TLabel]
Label1=Language:
Label2=minutes
Label3=Units:
Label4=Horizontal step:
Label5=Vertical step:
Label6=pixels
Label7=Point size:
Label10=Center line:
Label11=Knife line:
Label12=Drawing line:
Label13=Spindle:
Label14=Tailstock:
Label15=Root folder:
Label16=Post-processors:
Label17=Drawings:
Label18=System folder:
Label19=Recycled:
Label20=Post-processor:
Label21=Save NC program as:
Label22=Run file:

[TCheckBox]
CheckBox1=Autosave after
CheckBox2=Ask when overwriting file
CheckBox3=Save settings on exit
CheckBox4=Snap - Range

[TSpeedButton]
SpeedButton2=...
SpeedButton3=...
SpeedButton4=...
SpeedButton5=...
SpeedButton6=...

[TAdvGlowButton]
btnClose=OK

[ComboBox2]
LineCount=2
Line0=Metric (mm)
Line1=Imperial (inch)

[ComboBox3]
LineCount=4
Line0=Small
Line1=Normal
Line2=Bigger
Line3=Biggest

[ComboBox4]
LineCount=7
Line0=Clear
Line1=Dash
Line2=Dash - Dot
Line3=Dash - Dot - Dot
Line4=Dot
Line5=InsideFrame
Line6=Solid

[ComboBox5]
LineCount=7
Line0=Clear
Line1=Dash
Line2=Dash - Dot
Line3=Dash - Dot - Dot
Line4=Dot
Line5=InsideFrame
Line6=Solid

[ComboBox6]
LineCount=7
Line0=Clear
Line1=Dash
Line2=Dash - Dot
Line3=Dash - Dot - Dot
Line4=Dot
Line5=InsideFrame
Line6=Solid

[ColorsCombo]
LineCount=10
Line0=Delineating point
Line1=Cross color
Line2=Drawing line color
Line3=Drawing background
Line4=Left select - Main
Line5=Right select
Line6=Center line
Line7=Knife leading lines
Line8=Knife delineating point
Line9=Tailstock colors

[ComboBox1]
LineCount=10
Line0=Layer 1
Line1=Layer 2
Line2=Layer 3
Line3=Layer 4
Line4=Layer 5
Line5=Layer 6
Line6=Layer 7
Line7=Layer 8
Line8=Layer 9
Line9=Layer 10
