[Form]
VerStr=KS0.9.0.1
Caption=Kestrane

[TAdvPage]
AdvPage1= Home 
AdvPage2= Drawing 

[TAdvToolBar]
AdvToolBar5=File Operations
AdvToolBar6=Export / Import
AdvToolBar7=Printing
AdvToolBar1=Tools
AdvToolBar2=Zoom
AdvToolBar3=View
AdvToolBar4=Clipboard
AdvToolBar8=Tools

[TAdvGlowButton]
btnClose=Close
btnCloseH= Close the drawing
btnImport=Import
btnImportH= Import a DXF file as a new drawing
btnExport=Export
btnExportH= Export the drawing as a DXF file
btnPrint=Print
btnPrintH= Print the drawing
AdvGlowButton4=Setup
AdvGlowButton4H= Printer setup
Tool_Line=Line
Tool_LineH= Draw a line
Tool_Arc=Arc
Tool_ArcH= Draw an arc
Tool_line_arc_line=Line-arc-line
Tool_line_arc_lineH= Draw a line, an arc and a line
Tool_move=Move
Tool_moveH= Move a part of the profile
Tool_arc_arc=Arc-arc
Tool_arc_arcH= Draw two arcs
Tool_arc_arc_arc=Arc-arc-arc
Tool_arc_arc_arcH= Draw three arcs
Tool_arc_line_arc=Arc-line-arc
Tool_arc_line_arcH= Draw an arc, a line and an arc
Tool_Mirror=Mirror
Tool_MirrorH= Mirror the drawing
Tool_Flip=Flip
Tool_FlipH= Flip the drawing horizontally
ConfirmDrawingBtn=Confirm
ConfirmDrawingBtnH= Confirm the construction (Enter)
BackDrawingBtn=Back
BackDrawingBtnH= Abandon the construction (Escape)
Tool_zoom=Zoom +
Tool_zoomH= Zoom in
Tool_Zoom_out=Zoom -
Tool_Zoom_outH= Zoom out
Tool_Fit=100%
Tool_FitH= Zoom to 100%
chngDrawingProps=Drawing
chngDrawingPropsH= Drawing properties
btnSaveCheckPoint=Save checkpoint
btnSaveCheckPointH= Save a checkpoint (F5)
btnLoadCheckPoint=Return to checkpoint
btnLoadCheckPointH= Return to the checkpoint (F6)
btnUndo=Undo
btnUndoH= Undo (Alt+Backspace)
btnRedo=Redo
btnRedoH= Redo (Alt+Shift+Backspace)
btnSpinPreview=Spinning preview
btnSpinPreviewH= Spinning 3-D preview of the part
btnCAMC=CAM center
btnCAMCH= CAM programming center

[TAdvToolBarButton]
ToolButton2=New
ToolButton2H= New drawing
ToolButton1=Open
ToolButton1H= Open a drawing; the arrow lists the recent files
ToolButton3=Save
ToolButton3H= Save the drawing
Tool_MoveCanvas=Pan
Tool_MoveCanvasH= Move the view with the mouse
PropertiesBtn=Properties
PropertiesBtnH= Show the element properties window
LayersBtn=Layers
LayersBtnH= Show the layers window
Tool_ShowRefPoint=Ref. point
Tool_ShowRefPointH= Show the reference point
PointsBtn=Points
PointsBtnH= Show the points window
ProportionsBtn=Coordinates
ProportionsBtnH= Show the coordinate window
ToolButton4=Paste
ToolButton4H= Paste (Ctrl+V)
ToolButton6=Copy
ToolButton6H= Copy (Ctrl+C)
AdvToolBarButton2H= Save
upperBtnBackH= Undo
upperBtnRedoH= Redo

[TAdvPreviewMenu]
AdvPreviewMenu1MI0=&New
AdvPreviewMenu1MI1=&Open...
AdvPreviewMenu1MI2=&Save
AdvPreviewMenu1MI3=Save &As...
AdvPreviewMenu1MI4=&Print
AdvPreviewMenu1MI5=&Close
AdvPreviewMenu1B0=Exit
AdvPreviewMenu1B1=Preferences
AdvPreviewMenu1SMC=Open a drawing
AdvPreviewMenu1SMI0=Kestrane Drawing

[KeyTips]
AdvPage1=H
AdvPage2=D
AdvShapeButton2=L
btnClose=C
btnImport=I
btnExport=E
btnPrint=P
AdvGlowButton4=S
AdvToolBar5=GF
AdvToolBar6=GE
AdvToolBar7=GP
Tool_Line=T1
Tool_Arc=T2
Tool_line_arc_line=T3
Tool_arc_arc=T4
Tool_arc_arc_arc=T5
Tool_arc_line_arc=T6
Tool_move=M
Tool_Mirror=I
Tool_Flip=F
ConfirmDrawingBtn=O
BackDrawingBtn=B
Tool_zoom=ZI
Tool_Zoom_out=ZO
Tool_Fit=ZF
chngDrawingProps=DP
btnSaveCheckPoint=S
btnLoadCheckPoint=K
btnUndo=U
btnRedo=R
btnSpinPreview=P
btnCAMC=CC
AdvToolBar1=GT
AdvToolBar2=GZ
AdvToolBar3=GV
AdvToolBar4=GC
AdvToolBar8=GO

[TMenuItem]
pmReload=Reload
pmSpinColor=Workpiece colour...
pmWired=Wired
pmTexture=Texture...
pmZoomIn=Zoom +
pmZoomOut=Zoom -
pmClose=Close
