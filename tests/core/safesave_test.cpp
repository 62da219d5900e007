// Saving never loses the old file: failures part way, a missing folder and a
// name taken by a folder leave everything as it was, with the system's reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/filelimit.h"
#include "core/safesave.h"

namespace pex {
namespace {

namespace fs = std::filesystem;

class SafeSave : public ::testing::Test {
protected:
    // Each test gets its own folder under the system temporary directory, named from the process
    // id and the test name, cleared before use and removed afterwards so runs never see each
    // other's files.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pexiton-safesave-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream b;
        b << in.rdbuf();
        return b.str();
    }
    static void write(const std::string& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    // Counting folder entries shows whether a temporary file was left beside the target.
    size_t entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {})); }

    fs::path dir_;
};

TEST_F(SafeSave, ReplacesTheFileKeepingItsPermissions) {
    const std::string p = path("map.csv");
    write(p, "old");
    ::chmod(p.c_str(), 0640);
    // A SaveResult converts to true on success and carries the system's reason text on failure.
    const SaveResult r = saveFile(p, std::string(100000, 'n'));
    ASSERT_TRUE(r) << r.reason;
    EXPECT_EQ(read(p), std::string(100000, 'n'));
    struct stat st {};
    ASSERT_EQ(::stat(p.c_str(), &st), 0);
    // The old file's 0640 mode must carry over to the replacement.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(entries(), 1u);

    const std::string fresh = path("new.txt");
    // The stream-writer form also creates a file that did not exist before.
    ASSERT_TRUE(saveFile(fresh, [](std::ostream& out) { out << "line\n"; }));
    EXPECT_EQ(read(fresh), "line\n");
}

TEST_F(SafeSave, AWriteThatFailsPartWayLeavesTheOldFile) {
    const std::string p = path("ModbusOffsetTable.csv");
    write(p, "hours of typing");
    SaveResult r;
    {
        // The write past the size limit fails with the system's "File too large" message; the
        // scope ends the limit before the reads below.
        test::FileSizeLimit limit(4096);  // the new content is 64 KiB
        r = saveFile(p, std::string(65536, 'x'));
    }
    EXPECT_FALSE(r);
    EXPECT_EQ(r.reason, "File too large");
    EXPECT_EQ(read(p), "hours of typing");
    EXPECT_EQ(entries(), 1u);  // the temporary file is gone
}

TEST_F(SafeSave, MissingFolderAndAFolderInTheWay) {
    SaveResult r = saveFile(path("gone/out.txt"), "text");
    EXPECT_FALSE(r);
    // A missing parent folder gives the system's message for it and creates nothing.
    EXPECT_EQ(r.reason, "No such file or directory");

    const std::string taken = path("out.txt");
    fs::create_directory(taken);
    write(taken + "/inside", "kept");
    // A folder at the target name is refused without touching what it holds.
    r = saveFile(taken, "text");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.reason, "Is a directory");
    EXPECT_EQ(read(taken + "/inside"), "kept");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(SafeSave, AWriterThatThrowsSavesNothing) {
    const std::string p = path("page.txt");
    write(p, "old page");
    const SaveResult r = saveFile(p, [](std::ostream& out) {
        out << "half";
        // A writer that throws bad_alloc is reported with the out-of-memory message, and the
        // half-written text never replaces the old page.
        throw std::bad_alloc();
    });
    EXPECT_FALSE(r);
    EXPECT_EQ(r.reason, "Cannot allocate memory");
    EXPECT_EQ(read(p), "old page");
    EXPECT_EQ(entries(), 1u);
}

}  // namespace
}  // namespace pex
