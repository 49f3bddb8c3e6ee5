[Form]
VerStr=KS0.9.0.1
Caption=Open file ...

[TLabel]
Label1=Look in
Label2=Preview
Label3=File name:
Label4=Files of type:

[TListView]
lv1Item0=Documents
lv1Item1=Desktop
lv1Item2=Drawings

[TSpeedButton]
SpeedButton5H= Up 
SpeedButton3H= Icons 
SpeedButton4H= List 
SpeedButton6H= Report 

[TAdvGlowButton]
OKBtn=&Open
StornoBtn=&Cancel
