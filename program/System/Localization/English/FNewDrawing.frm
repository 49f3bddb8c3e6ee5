[Form]
VerStr=KS0.9.0.1
Caption=New drawing

[TRadioButton]
RadioButton1=Longitudinal turning
RadioButton2=Face turning

[TLabel]
Label1=Height:
Label5=Length:
Label6=Gap:

[TAdvGlowButton]
AdvGlowButton1=OK
AdvGlowButton2=Cancel
