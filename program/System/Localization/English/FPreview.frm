[Form]
VerStr=KS0.9.0.1
Caption=Spinning preview

[TLabel]
Label2=Show layer no.

[TAdvGlowButton]
AdvGlowButton2=+
AdvGlowButton5=-
AdvGlowButton6=Save preview
AdvGlowButton7=Copy to clipboard
btnReload=Reload
btnSpinColor=Workpiece colour
btnBackground=Background colour
btnWired=Wired
btnTexture=Texture
btnClose=Close
btnCloseH= Close window 

[TGLStageViewer]
GLStageViewer1=The 3-D preview cannot be shown here: %s

[TSaveDialog]
SD=Save preview
SDFilter=PNG pictures (*.png)|*.png|JPEG pictures (*.jpg)|*.jpg

[Messages]
PictureFormat=A preview is saved as a PNG (.png) or JPEG (.jpg) picture.
