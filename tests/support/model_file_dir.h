#pragma once
// A folder of real model files for one test: emptied before the test, removed after it, named
// after the test (and the process) so that tests running side by side never share one.

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "model/model.h"
#include "model/model_file.h"
#include "support/file_text.h"
#include "support/scripted_user_port.h"

namespace quellsim::test {

class ModelFileDir {
  public:
    explicit ModelFileDir(const std::string& prefix) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = std::filesystem::temp_directory_path() /
              (prefix + "_" + std::to_string(::getpid()) + "_" + (info ? info->name() : "none"));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    ~ModelFileDir() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    ModelFileDir(const ModelFileDir&) = delete;
    ModelFileDir& operator=(const ModelFileDir&) = delete;

    void write(Model m, const std::string& name) {
        ASSERT_FALSE(writeModelFile(m, dir / name).has_value()) << name;
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Reads a model file as the program would; the test fails when it cannot be read.
    Model readModel(const std::string& fullPath) const {
        Model m;
        m.fileName = fullPath;
        ScriptedUserPort p;
        EXPECT_TRUE(ReadModelFile(m, p).ok) << fullPath;
        return m;
    }

    std::filesystem::path dir;
};

} // namespace quellsim::test
