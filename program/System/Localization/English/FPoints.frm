[Form]
VerStr=KS0.9.0.1
Caption=Points

[TTabSheet]
TabSheet1=Tool approach
TabSheet2=Reference point

[TLabel]
Label1=Left approach point Z
Label2=Left approach point X
Label3=Right approach point Z
Label4=Right approach point X
Label5=Reference point Z
Label6=Reference point X

[TAdvGlowButton]
SetKnife=OK
SetRef=OK
