// Reading files within a bound: a file of exactly the bound is read, one byte more is refused, and
// so is a file whose content runs past the bound although its size said less; a FIFO is refused
// without releasing a writer that waits for a reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "files/file_replacement.h"
#include "files/text_file.h"

using namespace quellsim;
namespace fs = std::filesystem;

namespace {

class FileReadingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quellsim_file_reading_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path write(const char* name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc) << text;
        return dir / name;
    }
    fs::path dir;
};

// A text of `bytes` bytes in lines of at most 80 characters, each ended by CR LF.
std::string linesOf(std::size_t bytes) {
    std::string text;
    while (text.size() < bytes) {
        const std::size_t room = bytes - text.size();
        text += room <= 2 ? std::string(room, '\n')
                          : std::string(std::min<std::size_t>(room - 2, 78), 'x') + "\r\n";
    }
    return text;
}

// The whole text as FileLineReader gives it, joined again with LF; the reader's error beside it.
std::pair<std::string, std::string> lineReading(const fs::path& path, std::size_t maxBytes) {
    FileLineReader reader(path, maxBytes);
    std::string joined;
    for (std::string line; reader.next(line);)
        joined += line + "\n";
    return {joined, reader.error()};
}

std::string joinedLines(const std::string& text) {
    std::string joined;
    for (const std::string& line : splitLines(text).lines)
        joined += line + "\n";
    return joined;
}

} // namespace

// The bound is the longest file taken ("larger than" refuses what is beyond it), in whole MiB,
// KiB or bytes, for the file read whole and the file read line by line alike.
TEST_F(FileReadingTest, AFileOfExactlyTheBoundIsReadAndOneByteMoreIsRefused) {
    const struct {
        std::size_t bound;
        const char* refusal;
    } cases[] = {
        {1000, "Path/File access error: the file is larger than 1000 bytes"},
        {4096, "Path/File access error: the file is larger than 4 KiB"},
        {std::size_t{2} << 20, "Path/File access error: the file is larger than 2 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        const std::string atBound = linesOf(c.bound);
        ASSERT_EQ(atBound.size(), c.bound);
        const fs::path exact = write("exact.txt", atBound);
        const FileContent whole = readWholeFile(exact, c.bound);
        EXPECT_EQ(whole.error, "");
        EXPECT_EQ(whole.bytes, atBound);
        EXPECT_EQ(lineReading(exact, c.bound), std::make_pair(joinedLines(atBound), std::string()));
        const FileLines lines = readFileLines(exact, c.bound, c.bound);
        EXPECT_EQ(lines.error, "");
        EXPECT_EQ(lines.lines, splitLines(atBound).lines);

        const fs::path over = write("over.txt", atBound + "y");
        const FileContent refused = readWholeFile(over, c.bound);
        EXPECT_EQ(refused.error, c.refusal);
        EXPECT_TRUE(refused.bytes.empty());
        // Refused before any line: the size shows it.
        EXPECT_EQ(lineReading(over, c.bound), std::make_pair(std::string(), std::string(c.refusal)));
        EXPECT_EQ(readFileLines(over, c.bound, c.bound).error, c.refusal);
    }
    // Without a bound of its own, a reader has the one for every file.
    EXPECT_EQ(fileTooLargeText(kMaxWholeFileBytes),
              "Path/File access error: the file is larger than 1024 MiB");
}

// A file whose content runs past its size (a file of the system's says 0 and gives its text; a
// file may grow while it is read) cannot pass the bound: it holds on what is read, not on what
// the size said.
TEST_F(FileReadingTest, AFileLongerThanItsSizeSaidIsRefusedAtTheBound) {
    const fs::path status = "/proc/self/status";
    struct stat st {};
    ASSERT_EQ(::stat(status.c_str(), &st), 0);
    ASSERT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(st.st_size, 0) << "the size says nothing of the text";
    const FileContent all = readWholeFile(status);
    ASSERT_EQ(all.error, "");
    ASSERT_GT(all.bytes.size(), 600u);

    const std::string refusal = "Path/File access error: the file is larger than 512 bytes";
    const FileContent whole = readWholeFile(status, 512);
    EXPECT_EQ(whole.error, refusal);
    EXPECT_TRUE(whole.bytes.empty());
    // The line reader gives the lines of the first bytes at most, then stops with the refusal.
    const auto [lines, error] = lineReading(status, 512);
    EXPECT_EQ(error, refusal);
    EXPECT_LE(lines.size(), 512u);
    EXPECT_EQ(readFileLines(status, 1000, 512).error, refusal);

    // A file appended to while it is read: the size at the opening was below the bound.
    const fs::path growing = write("growing.txt", linesOf(1000));
    {
        FileLineReader reader(growing, 4096);
        std::string line;
        ASSERT_TRUE(reader.next(line));
        std::ofstream(growing, std::ios::binary | std::ios::app) << linesOf(1 << 20);
        while (reader.next(line)) {
        }
        EXPECT_EQ(reader.error(), "Path/File access error: the file is larger than 4 KiB");
    }
}

namespace {

// A process blocked in a blocking open of `fifo` for writing, as a program that feeds a pipe
// waits for its reader.
class BlockedWriter {
  public:
    explicit BlockedWriter(const fs::path& fifo) : fifo_(fifo) {
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(fifo.c_str(), O_WRONLY);
            ::_exit(fd >= 0 ? 0 : 1);
        }
        // Time to reach the open and wait in it, however busy the machine (bounded only for a child
        // that never gets there): a reader that came before would not release it.
        for (int i = 0; i < 4000 && !waiting(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~BlockedWriter() {
        if (pid_ <= 0)
            return;
        if (!released_) {
            const int fd = ::open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
            ::waitpid(pid_, nullptr, 0);
            if (fd >= 0)
                ::close(fd);
        }
    }
    // True when the writer's open has returned (a reader opened the FIFO); waits a little first,
    // as the writer runs on its own.
    bool released() {
        for (int i = 0; i < 40 && !released_; ++i) {
            released_ = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
            if (!released_)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return released_;
    }

  private:
    // The process sleeps (in the open) rather than runs.
    bool waiting() const {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        const std::size_t close = text.rfind(')');
        return close != std::string::npos && close + 2 < text.size() && text[close + 2] == 'S';
    }
    fs::path fifo_;
    pid_t pid_ = -1;
    bool released_ = false;
};

} // namespace

// Looking at a FIFO to refuse it never opens it for reading: a program waiting to write into it
// would be let go (and then write into nothing), though no one reads it.
TEST_F(FileReadingTest, ARefusedFifoDoesNotReleaseAWriterWaitingOnIt) {
    const fs::path fifo = dir / "pipe.rpt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("pipe.rpt", dir / "link.rpt");
    const std::string refusal(kNotARegularFile);
    const struct {
        const char* what;
        std::function<std::string(const fs::path&)> check;
    } checks[] = {
        {"readWholeFile", [](const fs::path& p) { return readWholeFile(p).error; }},
        {"readFileLines", [](const fs::path& p) { return readFileLines(p, 10).error; }},
        {"FileLineReader",
         [](const fs::path& p) {
             FileLineReader reader(p);
             std::string line;
             reader.next(line);
             return reader.error();
         }},
        {"replacementProblem", [](const fs::path& p) { return replacementProblem(p).value_or(""); }},
        {"writeFileAtomically",
         [](const fs::path& p) { return writeFileAtomically(p, "text").value_or(""); }},
    };
    for (const auto& c : checks)
        for (const fs::path& name : {fifo, dir / "link.rpt"}) {
            SCOPED_TRACE(std::string(c.what) + " of " + name.filename().string());
            BlockedWriter writer(fifo);
            EXPECT_EQ(c.check(name), refusal);
            EXPECT_FALSE(writer.released()) << "the FIFO was opened for reading";
        }
}
