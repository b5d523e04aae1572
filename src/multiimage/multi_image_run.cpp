/*
 * Runs the whole multi-image Run and its convergence on one model in memory, which each step
 * refills by reading the file it needs. Input images are read three times: first only to list
 * every image's own LPAR name, then to gather chosen LPARs and make a measuring run, and last to
 * be put on the target and written as output models. Between the second and third reads, the
 * combined table of each processor type the target has is built and reviewed. model.fileName
 * always names the file in memory; a bad name or failed read restores it from previousFileName.
 * Convergence runs each output model, measures it and writes its MIPS into every other output
 * model, pass after pass.
 */
#include "multiimage/multi_image_run.h"

#include <algorithm>

#include "common/numbers.h"

namespace quellsim {

// The host leaves the model untouched on a failed read, so putting the previous name back keeps
// the name matching the content. Status 1 tells the caller's checks the read failed.
bool ReadImageModelFile(Model& model, RunState& run, MultiImageRunHost& host) {
    const bool ok = host.readImageModel();
    if (!ok) {
        model.fileName = model.previousFileName;
        run.statusCode = 1;
    }
    host.showModelFileName();
    return ok;
}

namespace {

// A run that the run start or the simulator refused simulated nothing of this model: the
// figures it would be measured from belong to an earlier run.
bool runOnce(RunState& run, MultiImageRunHost& host) {
    const bool ran = host.startSingleRun();
    return ran && run.statusCode == 0 && run.stepsSimulated > 0;
}

bool takeFileNames(MultiImageModel& mi, Model& model, RunState& run, UserPort& port,
                   const MultiImageRunInputs& in) {
    // Every refusal shows its text, restores the previous name and sets status 1; it is called as
    // return bad(...), so the first bad name ends the check.
    const auto bad = [&](const std::string& text) {
        port.message("Error", text);
        model.fileName = model.previousFileName;
        run.statusCode = 1;
        return false;
    };
    // Each name is normalised in model.fileName in place before it is kept, so a blank name for
    // image j is refused with that image's number.
    for (int j = 1; j <= mi.imageCount; ++j) {
        model.fileName = in.inputRow[j];
        if (!NormaliseImageFileName(model.fileName))
            return bad("Bad File Name for Input Image #" + imageNumberText(j));
        mi.inputFileName[j] = model.fileName;
        model.fileName = in.outputRow[j];
        if (!NormaliseImageFileName(model.fileName))
            return bad("Bad File Name for Output Image #" + imageNumberText(j));
        mi.outputFileName[j] = model.fileName;
    }
    // The output models are written over and over during the convergence passes: one that
    // names an input image or another output would destroy a model the Run still reads.
    for (int j = 1; j <= mi.imageCount; ++j) {
        for (int k = 1; k <= mi.imageCount; ++k) {
            // Every output is checked against every input, its own image's input included.
            if (sameFile(mi.outputFileName[j], mi.inputFileName[k]))
                return bad("Output Image #" + imageNumberText(j) + " would overwrite Input Image #" +
                           imageNumberText(k));
        }
        // Outputs are compared only with earlier ones so each pair is checked once; with 3 images
        // the pairs are (2,1), (3,1) and (3,2).
        for (int k = 1; k < j; ++k) {
            if (sameFile(mi.outputFileName[j], mi.outputFileName[k]))
                return bad("Output Image #" + imageNumberText(j) + " would overwrite Output Image #" +
                           imageNumberText(k));
        }
    }
    run.statusCode = 0;
    return true;
}

void takeTarget(MultiImageModel& mi, const MultiImageRunInputs& in) {
    mi.targetCpuDescription = in.cpuDescription;
    // Only the leading number of each text counts; the count is rounded into 16 bits.
    mi.targetCpuSpeed = toSingle(LeadingNumber(in.cpuSpeed));
    mi.targetCpuCount = roundToInt16(LeadingNumber(in.cpuCount));
    const auto take = [](TargetSpecialty& t, bool chosen, const std::string& description,
                         const std::string& speed, const std::string& count) {
        // An unchosen specialty clears only its available flag; the description, speed and count
        // from before stay.
        t.available = chosen ? 1 : 0;
        if (!chosen)
            return;
        t.cpuDescription = description;
        // The speed is kept as typed; prepareLparScreen and putImageOnTarget take its value.
        t.cpuSpeed = speed;
        t.cpuCount = roundToInt16(LeadingNumber(count));
    };
    take(mi.targetXeta, in.xeta, in.xetaCpuDescription, in.xetaCpuSpeed, in.xetaCpuCount);
    take(mi.targetYota, in.yota, in.yotaCpuDescription, in.yotaCpuSpeed, in.yotaCpuCount);
}

void measureAvailableTypes(MultiImageModel& mi, const Model& model, int i, double steps) {
    // General CPs are always measured; XETA and YOTA only when the image model's own available
    // flag is exactly 1.
    MeasureImageRun(mi, model, kGeneralType, i, steps);
    if (model.xeta.available == 1)
        MeasureImageRun(mi, model, kXetaType, i, steps);
    if (model.yota.available == 1)
        MeasureImageRun(mi, model, kYotaType, i, steps);
}

} // namespace

MultiImageRunEnd RunMultiImage(MultiImageModel& mi, Model& model, RunState& run, UserPort& port,
                               MultiImageRunHost& host, const MultiImageRunInputs& inputs) {
    // Refuses before anything is changed, so the running Run's state stays intact.
    if (mi.runActive || run.runsInProgress > 0) {
        port.beep();
        return MultiImageRunEnd::Refused;
    }
    if (model.changed != 0 && !host.confirmReplaceEditedModel())
        return MultiImageRunEnd::Refused;
    // From here until any return, runActive stays true.
    ActiveMultiImageRun active(mi);
    // An out-of-range count is brought into 2..10, e.g. 12 becomes 10.
    mi.imageCount = std::clamp(inputs.imageCount, kMinImages, kMaxImages);
    // Saved before any name is put in model.fileName, so a bad name or failed read can restore it.
    model.previousFileName = model.fileName;
    if (!takeFileNames(mi, model, run, port, inputs))
        return MultiImageRunEnd::BadFileName;
    takeTarget(mi, inputs);
    // Made only after the names are accepted: a BadFileName return leaves the definition screens
    // as they were.
    const ModelShownAtRunEnd shownAtEnd(host);

    // First pass: every image's own LPAR name is listed before the first image is gathered.
    // An image that cannot be read ends the Run: going on would put the model read before it
    // in its place.
    beginImageLists(mi);
    for (int j = 1; j <= mi.imageCount; ++j) {
        model.fileName = mi.inputFileName[j];
        if (!ReadImageModelFile(model, run, host))
            return MultiImageRunEnd::UnreadableImage;
        // Row 1 of an image model is its own partition; its name goes into every type's listed
        // names, so no image's own LPAR is offered again by a later image.
        listImageName(mi, j, model.lpars[1].name);
    }

    for (int j = 1; j <= mi.imageCount; ++j) {
        model.fileName = mi.inputFileName[j];
        if (!ReadImageModelFile(model, run, host))
            return MultiImageRunEnd::UnreadableImage;
        if (!GatherIncludedLpars(mi, model, j, port, host))
            return MultiImageRunEnd::LparLimit;
        // The run takes the model, with the gathering's run time, from the definition screens.
        host.showModelOnDefinitionScreens();
        run.calibrationRun = 0;
        run.runMode = 1;
        const bool ran = runOnce(run, host);
        // Checked before ran, so a stopped run ends as Stopped even when it also counted as
        // refused.
        if (run.stopSequenceRequested == 1)
            return MultiImageRunEnd::Stopped;
        if (!ran)
            return MultiImageRunEnd::RunRefused;
        measureImage(mi, model, j, run.stepsSimulated);
    }

    for (int type = 0; type < kProcessorTypes; ++type) {
        if (!mi.targetHas(type))
            continue;
        buildCombinedTable(mi, type);
        prepareLparScreen(mi, model, type);
        if (!host.reviewCombinedTable(type))
            return MultiImageRunEnd::Cancelled;
        // The LPAR screen's store writes the XETA and YOTA overheads into the model, so they are
        // copied out here before the next image read replaces the model; the general overhead is
        // already in mi.
        if (type == kXetaType)
            mi.xetaLparOverhead = model.xeta.lparOverhead;
        if (type == kYotaType)
            mi.yotaLparOverhead = model.yota.lparOverhead;
    }

    // Each image is read once more and put on the target; the screens' checks must pass before it
    // is written under its output name.
    for (int i = 1; i <= mi.imageCount; ++i) {
        model.fileName = mi.inputFileName[i];
        if (!ReadImageModelFile(model, run, host))
            return MultiImageRunEnd::UnreadableImage;
        putImageOnTarget(mi, model, i);
        if (!host.storeAndValidateModel())
            return MultiImageRunEnd::OutputRefused;
        if (!host.writeModelFile(mi.outputFileName[i]))
            return MultiImageRunEnd::OutputRefused;
    }
    return ConvergeImageModels(mi, model, run, port, host);
}

MultiImageRunEnd ConvergeImageModels(MultiImageModel& mi, Model& model, RunState& run, UserPort& port,
                                     MultiImageRunHost& host, int passLimit, ConvergenceCaller caller) {
    const bool scenario = caller == ConvergenceCaller::RunWizardScenario;
    // Every end but a wizard scenario's agreement goes through here, unloading the monitor.
    const auto end = [&](MultiImageRunEnd why) {
        host.unloadRunMonitor();
        run.monitorMinimized = 0;
        return why;
    };
    // Has no bound of its own; every pass ends in a return or another pass.
    for (int pass = 1;; ++pass) {
        for (int i = 1; i <= mi.imageCount; ++i) {
            model.fileName = mi.outputFileName[i];
            if (!ReadImageModelFile(model, run, host))
                return end(MultiImageRunEnd::UnreadableOutput);
            const bool ran = runOnce(run, host);
            if (run.stopSequenceRequested == 1)
                return end(MultiImageRunEnd::Stopped);
            if (!ran)
                return end(MultiImageRunEnd::RunRefused);
            measureAvailableTypes(mi, model, i, run.stepsSimulated);
            // Image i's measured MIPS go into every other output model, which is read, changed and
            // written back; afterwards the model in memory is the last output written.
            for (int v = 1; v <= mi.imageCount; ++v) {
                if (v == i)
                    continue;
                model.fileName = mi.outputFileName[v];
                if (!ReadImageModelFile(model, run, host))
                    return end(MultiImageRunEnd::UnreadableOutput);
                feedImageMips(mi, model, i, v);
                if (!host.writeModelFile(model.fileName))
                    return end(MultiImageRunEnd::OutputRefused);
            }
        }
        // The first pass only spreads the measured figures; agreement counts from the second.
        if (pass >= 2 && imagesAgree(mi)) {
            run.monitorMinimized = 0;
            host.showRunMonitor();
            // A wizard scenario returns without end, leaving the monitor loaded for the next
            // scenario.
            if (scenario)
                return MultiImageRunEnd::Agreed;
            port.message("Run Completed", "All models are within 1.25% of each other");
            return end(MultiImageRunEnd::Agreed);
        }
        if (pass >= passLimit) {
            run.monitorMinimized = 0;
            host.showRunMonitor();
            const std::string models = scenario ? "scenario models" : "output models";
            port.message("Run Stopped", "The models are not within 1.25% of each other after " +
                                            std::to_string(pass) + " passes. The " + models +
                                            " hold the figures of the last pass.");
            return end(MultiImageRunEnd::PassLimit);
        }
    }
}

} // namespace quellsim
