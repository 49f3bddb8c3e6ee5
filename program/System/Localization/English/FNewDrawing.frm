[Form]
VerStr=KS0.9.0.1
Caption=New drawing
[RadioButton1]
Caption=Longitudinal turning
[RadioButton2]
Caption=Face turning
[Label1]
Caption=Height:
[Label5]
Caption=Length:
[Label6]
Caption=Gap:
[AdvGlowButton1]
Caption=OK
[AdvGlowButton2]
Caption=Cancel
