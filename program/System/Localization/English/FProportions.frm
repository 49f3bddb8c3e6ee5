[Form]
VerStr=KS0.9.0.1
Caption=Proportions

[TSpeedButton]
FindLeft=L
FindLeftH=Snap the left end to the left border point
FindRight=R
FindRightH=Snap the right end to the right border point

[TAdvGlowButton]
BOK=OK
