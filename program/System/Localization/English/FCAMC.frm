[Form]
VerStr=KS0.9.0.1
Caption=CAM programming center

; The post-processor and user-program lists have no section here: the
; lists are filled before the texts are read and a section would replace them.

[TAdvOfficePage]
AdvOfficePager11=Macros
AdvOfficePager12=CNC program
AdvOfficePager13=Simulation

[TLabel]
ProgNoLbl=Prog NO:
Label1=Name
Label2=Macro
RangeTitleLbl=Range:
MustLbl=must be given
RefusedLbl=Not accepted:
SimNoteLbl=Confirm the setup to play the program just compiled.

[TAdvGlowButton]
Add_User_Prog=+
Add_User_ProgH= Add / Change user program 
Del_User_Prog=-
Del_User_ProgH= Delete user program 
CompileButton=Co&mpile
Add_Macro_Btn=>>
Add_Macro_BtnH= Add macro to end 
Insert_Macro_Btn=>
Insert_Macro_BtnH= Insert macro up to current position 
Del_Macro_Btn=x
Del_Macro_BtnH= Delete macro 
MoveUp_Macro_Btn=^
MoveUp_Macro_BtnH= Move macro up 
MoveDown_Macro_Btn=v
MoveDown_Macro_BtnH= Move macro down 
SpeedButton3=&Send to ...
SpeedButton3H= Send CNC program to lathe 
SpeedButton4=Save &as ...
SpeedButton4H= Save program as ... 
SpeedButton5=C&lear
SpeedButton5H= Clear pad 
SpeedButton1=Close
AdvGlowButton2=Cancel
StartBtn=Start
PauseBtn=Pause
ZoomTo100=100%
SimulationSetup=Setup
