# Which folder of src/ may include which. A file includes its own folder and the folders listed
# for it here, nothing else; tests/check_floors.cmake checks every file of src/ against this table
# and also that no core folder names a Qt header.
#
# Core (quellsim_core, plain C++), bottom to top:
#   common (text and number helpers) beside files (reading text files and replacing files safely):
#   the ground floor, neither including the other
#   -> model -> sim (the engine with its run records and calibration settings)
#   -> run, reports (reports prints what a run leaves)
#   -> the features' core: extract, wizard, multiimage
#   -> the features built on other features: modelbuild reads the extracts that extract writes,
#      miwizard runs the run wizard's growth over the multi-image model.
# Windows side (quellsim_ui), bottom to top:
#   shell (the shared context, screen registry, user port, help windows and the widget kit)
#   -> each feature's screens: screens (the definition screens), run/ui, reports/ui, extract/ui,
#      modelbuild/ui, wizard/ui, multiimage/ui, miwizard/ui; each sees the kit and the core,
#      never another feature's screens, and reaches the program's shared commands through the
#      kit's ProgramCommands
#   -> mainwindow/ui (the main window, its menus, the command lock, the File commands).
set(QUELLSIM_CORE_FOLDERS common files model sim run reports extract wizard multiimage modelbuild miwizard)

set(core_below_features common files model sim run reports)
set(all_core ${QUELLSIM_CORE_FOLDERS})

set(floor_common "")
set(floor_files "")
set(floor_model common files)
set(floor_sim common files model)
set(floor_run common files model sim)
set(floor_reports common files model sim run)
set(floor_extract ${core_below_features})
set(floor_wizard ${core_below_features})
set(floor_multiimage ${core_below_features})
set(floor_modelbuild ${core_below_features} extract)
set(floor_miwizard ${core_below_features} wizard multiimage)

set(floor_shell ${all_core})
set(feature_ui ${all_core} shell)
set(floor_screens ${feature_ui})
set(floor_run/ui ${feature_ui})
set(floor_reports/ui ${feature_ui})
set(floor_extract/ui ${feature_ui})
set(floor_modelbuild/ui ${feature_ui})
set(floor_wizard/ui ${feature_ui})
set(floor_multiimage/ui ${feature_ui})
set(floor_miwizard/ui ${feature_ui})
set(floor_mainwindow/ui ${all_core} shell screens run/ui reports/ui extract/ui modelbuild/ui wizard/ui
    multiimage/ui miwizard/ui)
