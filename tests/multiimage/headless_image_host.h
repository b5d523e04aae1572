#pragma once
// A multi-image Run host without screens: model files are read and written for real, and the
// image models run on the engine with the headless host, so the Run's figures are those of
// real runs. Tests script the inclusion lists, the LPAR screens, stops and refusals.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/model_file.h"
#include "multiimage/multi_image_run.h"
#include "sim/engine.h"
#include "sim/headless_host.h"
#include "support/scripted_user_port.h"

namespace quellsim::test {

class HeadlessImageHost : public MultiImageRunHost {
  public:
    HeadlessImageHost(Model& model, RunState& run, ScriptedUserPort& port)
        : model_(model), run_(run), port_(port) {}

    // Scripts.
    bool keepEdits = true;                // answer to the unsaved-edits question
    std::set<int> refusedRuns;            // run numbers (from 1) that the run start refuses
    int stopAtRun = 0;                    // the run during which the monitor's Stop is pressed
    std::set<int> cancelledReviews;       // LPAR screens (types) left with Cancel
    std::function<void(int type)> review; // edits on an LPAR screen before OK
    int refusedStore = 0;                 // the output model (from 1) that fails the checks

    // Records.
    int unsavedQuestions = 0;
    int runs = 0;
    int stores = 0;
    int monitorShows = 0;
    int monitorUnloads = 0;
    std::optional<Model> shown; // the model as the definition screens were last asked to show it
    std::vector<int> reviewed;
    std::vector<InclusionList> lists;
    std::vector<std::string> reads;
    std::vector<std::string> writes;
    std::vector<std::string> captions;

    bool confirmReplaceEditedModel() override {
        ++unsavedQuestions;
        return keepEdits;
    }
    bool readImageModel() override {
        reads.push_back(model_.fileName);
        const ModelReadResult result = ReadModelFile(model_, port_);
        run_.statusCode = result.statusCode();
        return result.ok;
    }
    void showModelFileName() override { captions.push_back(model_.fileName); }
    void showModelOnDefinitionScreens() override { shown = model_; }
    std::vector<bool> chooseIncludedLpars(const InclusionList& list) override {
        lists.push_back(list);
        return list.preset;
    }
    bool startSingleRun() override {
        ++runs;
        run_.statusCode = 0;
        if (refusedRuns.count(runs) != 0) {
            run_.statusCode = 9;
            return false;
        }
        CalibrationSettings calibration;
        HeadlessHost host(port_);
        RunSimulation(model_, run_, calibration, host);
        if (runs == stopAtRun)
            run_.stopSequenceRequested = 1;
        return run_.statusCode == 0;
    }
    bool reviewCombinedTable(int type) override {
        reviewed.push_back(type);
        if (cancelledReviews.count(type) != 0)
            return false;
        if (review)
            review(type);
        return true;
    }
    bool storeAndValidateModel() override { return ++stores != refusedStore; }
    bool writeModelFile(const std::string& path) override {
        writes.push_back(path);
        return !quellsim::writeModelFile(model_, path).has_value();
    }
    void showRunMonitor() override { ++monitorShows; }
    void unloadRunMonitor() override { ++monitorUnloads; }

  private:
    Model& model_;
    RunState& run_;
    ScriptedUserPort& port_;
};

} // namespace quellsim::test
