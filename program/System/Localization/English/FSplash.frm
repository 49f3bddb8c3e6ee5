[Form]
VerStr=KS0.9.0.1
Caption=Starting Kestrane

[TLabel]
TitleLbl=Kestrane
StatusLbl=   Initializing Kestrane ....
