[Form]
VerStr=KS0.9.0.1
Caption=Kestrane

[TLabel]
Label1=Working.... Please wait
