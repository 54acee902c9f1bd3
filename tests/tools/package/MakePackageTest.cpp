// The package builder as the build runs it: the same sources give the same bytes, a bad level stops the
// build, and a folder that is not a package is never emptied.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "tests/support/TempFolder.h"
#include "tests/tools/package/PackageTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs the builder as a separate process through the shell and judges it by its exit status, its
// printed text and the files it leaves on disk. makePackage returns the first two as one
// BuilderRun, and contents turns a folder into a map so that whole packages compare with ==. Each
// test writes into temporary folders of its own, and the tests that need bad sources change a copy
// of the source tree.
struct BuilderRun {
    int status = -1;
    std::string output;
};

BuilderRun makePackage(const std::string& sources, const std::string& out) {
    // The quotes keep a path with spaces one argument. 2>&1 is needed because popen with "r"
    // captures standard output alone, which would lose messages on the error stream.
    const std::string command = std::string("\"") + MAKEPACKAGE_PATH + "\" \"" + sources + "\" \"" + PACKAGE_FONT_DIR + "\" \"" +
                                out + "\" 2>&1";
    BuilderRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    // The pipe is read to its end before pclose; closing it early would cut the builder off while
    // it still prints.
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // A process that did not exit normally gives -1, as a failed popen does. Real exit statuses
    // run from 0 to 255, so neither is mistaken for one.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Every file under a folder by its relative path, with its bytes.
std::map<std::string, std::string> contents(const std::string& dir) {
    std::map<std::string, std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        // Keys are relative and use forward slashes, so packages in different folders can compare
        // equal. Directories add no entry of their own.
        if (entry.is_regular_file()) out[fs::relative(entry.path(), dir).generic_string()] = packagetest::readFile(entry.path().string());
    }
    return out;
}

TEST(MakePackageTest, TwoRunsGiveTheSameBytesAsTheBuildsPackage) {
    testsupport::TempFolder first, second;
    const BuilderRun a = makePackage(packagetest::sourceDir(), first.file("package"));
    const BuilderRun b = makePackage(packagetest::sourceDir(), second.file("package"));
    // Asserted before contents is called, since the directory iterator throws when the folder is
    // missing.
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    const auto one = contents(first.file("package"));
    const auto two = contents(second.file("package"));
    const auto built = contents(packagetest::packageDir());
    ASSERT_GT(one.size(), 300u);
    // EXPECT_EQ would print the bytes of both packages on failure; the loop below names the
    // differing files instead.
    EXPECT_TRUE(one == two);
    EXPECT_TRUE(one == built);
    for (const auto& file : one) {
        auto other = two.find(file.first);
        if (other == two.end() || other->second != file.second) ADD_FAILURE() << "differs: " << file.first;
    }
}

TEST(MakePackageTest, ABrokenLevelFailsTheBuildNamingFileAndElement) {
    testsupport::TempFolder folder;
    fs::copy(packagetest::sourceDir(), folder.file("src"), fs::copy_options::recursive);
    folder.write("src/levels/zz_broken.json",
                 R"({"name": "zz", "buckets": [{"name": "start", "position": {"x": 0.0, "y": 0.0}, "timer": 12},
                                               {"name": "goal", "position": {"x": 0.0, "y": 500.0}, "progress": 100}]})");
    const BuilderRun run = makePackage(folder.file("src"), folder.file("package"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("Data/Res/Level/zz_broken.res: buckets[0] 'start': timer 12 lies outside 0 to 9"),
              std::string::npos)
        << run.output;
}

TEST(MakePackageTest, BadSourcesAreEachReportedAndFailTheBuild) {
    testsupport::TempFolder folder;
    fs::copy(packagetest::sourceDir(), folder.file("src"), fs::copy_options::recursive);
    // Replaces the first match only. A failed ASSERT leaves just this lambda, but it does keep
    // npos away from replace, which would throw.
    auto edit = [&](const std::string& relative, const std::string& from, const std::string& to) {
        std::string text = packagetest::readFile(folder.file("src/" + relative));
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << relative;
        folder.write("src/" + relative, text.replace(at, from.size(), to));
    };
    // Four faults in four files go in before a single run, so the test passes only if the builder
    // carries on after the first bad source.
    edit("atlases/gameplay-7.json", "\"shape\": \"text\"", "\"shape\": \"blob\"");
    edit("atlases/gameplay-5.json", "\"name\": \"checkpoint/light.png\"", "\"name\": \"checkpoint/main.png\"");
    edit("sounds.json", "\"wave\": \"triangle\"", "\"wave\": \"organ\"");
    edit("tables/InfoShop.json", "\"InfoShop\"", "\"Shop\"");
    const BuilderRun run = makePackage(folder.file("src"), folder.file("package"));
    EXPECT_EQ(run.status, 1);
    for (const char* message : {"Texture/GamePlay-7: frame 'damage_0_0.png': unknown shape 'blob'",
                                "Texture/GamePlay-5: frame 'checkpoint/main.png' is listed twice", "unknown wave 'organ'",
                                "tables/InfoShop.json: the root needs the array \"InfoShop\""}) {
        EXPECT_NE(run.output.find(message), std::string::npos) << message << "\n" << run.output;
    }
}

TEST(MakePackageTest, NeverEmptiesAFolderThatIsNoPackage) {
    testsupport::TempFolder folder;
    const std::string kept = folder.write("mine/notes.txt", "keep me");
    const BuilderRun run = makePackage(packagetest::sourceDir(), folder.file("mine"));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("refusing to empty it"), std::string::npos) << run.output;
    // Read back because the refusal message alone does not prove that the file was left in place.
    EXPECT_EQ(packagetest::readFile(kept), "keep me");
}

}  // namespace
