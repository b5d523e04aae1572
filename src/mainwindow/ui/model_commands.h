#pragma once
// Reading, saving and switching the model from the menus: the commands of the File menu,
// the save prompt that every command discarding edits asks first, and what follows a
// successful model read. Other windows (the multiple-run screen, the wizards) use the same.

#include <string>

#include "shell/program_commands.h"

namespace quellsim {

struct AppContext;

// Who named the model file a read takes. The recent-file list offers the files the user works
// with: the user's reads (start-up's default model, File > Open, a recent-file item) go into it,
// the program's own reads (each model of a run list, a wizard's base and scenario models, the
// images and output models of a multi-image Run, the model put back after them) do not.
enum class ModelReadBy { Program, User };

// Whether a read writes an old or incomplete model file back in the current layout at once, or
// converts it in memory only (the run wizard's baseline and scenarios are read as they stand).
enum class ModelFileRewrite { Rewrite, Keep };

// The one reader of a model file into memory, used by every command and window that loads one.
// Reads the file named by Model.fileName. On success the definition screens show the new model
// (showModelOnDefinitionScreens), the model is unchanged, and the recent-file list has noted a
// file the user named (see ModelReadBy) and marks the item of the model now loaded. Returns
// whether the read succeeded (RunState.statusCode 0) or failed (1, reported to the user, model
// untouched).
bool readModelIntoScreens(AppContext& app, ModelReadBy by = ModelReadBy::Program,
                          ModelFileRewrite rewrite = ModelFileRewrite::Rewrite);

// The definition screens named show the model in memory: the general configuration screen, the
// workload screen from its first row and the LPAR screen from `lparsFrom`, then the XETA and YOTA
// configuration screens with their workload and LPAR screens from their first rows; a model
// replaced also clears the row selections, a refill of the same model keeps them. Every read
// ends by it on every screen (the model replaced), and so does every window other than the
// definition screens that puts a model into memory or changes it there, on the screens its rules
// name: a save or a run gathers the model from these screens, and a screen not named keeps what
// the person typed on it. Model.changed stays as it was. A model replaced also makes each screen
// start on its first field when it next comes up.
void showModelOnDefinitionScreens(AppContext& app,
                                  const ScreensToFill& screens = ScreensToFill::replacedModel());

// The save prompt: while the model has changed, asks whether to save it first. Cancel ends
// the command; Yes runs Save As. Returns false when the command must stop: on Cancel, and
// when the Save As that Yes asked for was cancelled or failed, so no edit is thrown away.
bool askSaveFirst(AppContext& app, const std::string& title);

// Save As: count sync, the save dialog, name completion, gather and check, the replace
// question, the write, the recent-file list, the message and the captions. True when the
// model was written.
bool SaveModelAs(AppContext& app);

// Save: count sync, gather and check, and the write to Model.fileName. True when written.
bool SaveModel(AppContext& app);

// File > Open and the recent-file items (index 0..3).
void OpenModel(AppContext& app);
void OpenRecentModel(AppContext& app, int index);

// The captions of the general definition screens, and of the XETA screens when asked,
// followed by Model.fileName.
void refreshCaptions(AppContext& app, bool withXeta);

} // namespace quellsim
