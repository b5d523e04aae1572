#pragma once
// A multi-image run wizard host without screens: model files are read and written for real and
// the models run on the engine headless, so the run's figures are those of real runs. Tests
// script the inclusion lists, the growth pages, the LPAR screens, the print option screen and
// stops; a run can also be faked with given busy figures, for passes that never agree.

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "miwizard/mi_wizard_run.h"
#include "model/model_file.h"
#include "run/run_list.h"
#include "sim/engine.h"
#include "sim/headless_host.h"
#include "support/scripted_user_port.h"

namespace quellsim::test {

class HeadlessWizardHost : public MiWizardHost {
  public:
    HeadlessWizardHost(Model& model, RunState& run, RunList& list, GrowthPlan& plan, ScriptedUserPort& port)
        : model_(model), run_(run), list_(list), plan_(plan), port_(port) {}

    // Scripts.
    // A growth page: may set percentages; returns the wizard screen's numgr text after OK.
    std::function<std::string(ProcessorType)> growthPage;
    std::set<std::pair<int, int>> cancelledReviews; // (type, processor) left with Cancel
    // What the analyst does on the LPAR screen of (type, processor) before its OK.
    std::function<void(int type, int processor)> onReview;
    bool printCancelled = false;
    // The run of a model file during which the run monitor's Stop is pressed.
    std::function<bool(const std::string& file)> stopWhen;
    // The n-th read (from 1) of a file whose name contains the text fails, as an unreadable file.
    std::string failReadOf;
    int failReadAt = 1;
    // Instead of the engine: the general physical busy % a run of the file shows.
    std::function<double(const std::string& file)> fakeBusy;

    // Records.
    std::vector<std::string> reads;
    std::vector<std::string> writes;
    std::vector<std::string> deletes;
    std::vector<std::string> ranFiles;
    std::vector<InclusionList> lists;
    std::vector<std::pair<int, int>> reviews;
    std::vector<ProcessorType> growthPages;
    std::vector<std::string> listRun; // the run list as handed over
    int listRuns = 0;
    int monitorShows = 0;
    int monitorUnloads = 0;
    int wizardShows = 0;
    int wizardHides = 0;

    bool readImageModel() override {
        reads.push_back(model_.fileName);
        if (!failReadOf.empty() && model_.fileName.find(failReadOf) != std::string::npos &&
            --failReadAt == 0) {
            static_cast<UserPort&>(port_).message("ERROR OPENING <" + model_.fileName + ">", "unreadable");
            run_.statusCode = 1;
            return false;
        }
        const ModelReadResult result = ReadModelFile(model_, port_);
        run_.statusCode = result.statusCode();
        return result.ok;
    }
    void showModelFileName() override {}
    void showModelOnDefinitionScreens() override {}
    std::vector<bool> chooseIncludedLpars(const InclusionList& list) override {
        lists.push_back(list);
        return list.preset;
    }
    bool startSingleRun() override {
        ranFiles.push_back(model_.fileName);
        run_.statusCode = 0;
        run_.stopSequenceRequested = 0;
        if (fakeBusy) {
            // One CP, no other LPARs: the busy steps over the steps are the physical busy.
            model_.configuration.cpuCount = 1;
            model_.configuration.otherLparsBusyFraction = 0;
            model_.configuration.modelLparLogicalCpus = 1;
            model_.configuration.totalMips = 100;
            model_.configuration.cpBusySteps = {};
            run_.stepsSimulated = 1000;
            model_.configuration.cpBusySteps[1] = 10 * fakeBusy(model_.fileName);
        } else {
            CalibrationSettings calibration;
            HeadlessHost host(port_);
            RunSimulation(model_, run_, calibration, host);
        }
        if (stopWhen && stopWhen(model_.fileName))
            run_.stopSequenceRequested = 1;
        return run_.statusCode == 0;
    }
    bool storeAndValidateModel() override { return true; }
    bool writeModelFile(const std::string& path) override {
        writes.push_back(path);
        return !quellsim::writeModelFile(model_, path).has_value();
    }
    void showRunMonitor() override { ++monitorShows; }
    void unloadRunMonitor() override { ++monitorUnloads; }

    std::string enterGrowthPage(ProcessorType kind, bool) override {
        growthPages.push_back(kind);
        return growthPage ? growthPage(kind) : " " + std::to_string(plan_.rateCount);
    }
    bool reviewProcessorLpars(int type, int processor) override {
        reviews.emplace_back(type, processor);
        if (onReview)
            onReview(type, processor);
        return cancelledReviews.count({type, processor}) == 0;
    }
    bool choosePrintOptions() override { return !printCancelled; }
    void showWizardScreen() override { ++wizardShows; }
    void hideWizardScreens() override { ++wizardHides; }
    void runModelList() override {
        ++listRuns;
        listRun.assign(list_.modelFile.begin(), list_.modelFile.begin() + list_.count);
    }
    bool deleteFile(const std::string& path) override {
        deletes.push_back(path);
        return deleteFileIfPresent(path);
    }

  private:
    Model& model_;
    RunState& run_;
    RunList& list_;
    GrowthPlan& plan_;
    ScriptedUserPort& port_;
};

} // namespace quellsim::test
