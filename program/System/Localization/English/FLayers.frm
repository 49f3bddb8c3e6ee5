[Form]
VerStr=KS0.9.0.1
Caption=Layers

[TLabel]
Label1=Select layer
