/*
 * Runs the content formatter script on a temporary copy of the content folder and checks that the
 * engine reads the result as it read the original. Scenes and prefabs are loaded from both folders
 * and compared as text: LoadAndDump loads the file, Dump walks the object tree and NumberIds
 * replaces ids that change between loads. Files ending in .json are also compared as parsed trees
 * by SameForTheLoader. The content path is process-wide state, so it has to be set before each
 * load and put back afterwards. A second test feeds the script small hand-written files and pins
 * its exit codes and its exact output.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <map>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/RegisterTypes.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Application.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/reflect/Reflect.h"
#include "engine/runtime/ProjectSettings.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/SceneLoader.h"
#include "engine/storage/SafeFile.h"

namespace {

namespace fs = std::filesystem;

const fs::path kContent = fs::path(BRAMBLIX_SOURCE_DIR) / "content";
const std::string kFormatter = std::string(BRAMBLIX_SOURCE_DIR) + "/tools/contentfmt/contentfmt.py";

// Single quotes keep spaces and shell characters in a path literal. The string must not hold a
// single quote itself, since that would end the quoting early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// std::system returns a wait status, not the exit code, so the code has to be extracted. A command
// that was killed by a signal or never started gives -1, which matches none of the codes the tests
// expect (0, 1 and 2).
int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Nine significant digits tell any two different floats apart, so equal text means equal value:
// 0.1f prints as 0.100000001. With fewer digits a small change made by the formatter could go
// unseen in the dump.
std::string Num(float f) {
    char b[32];
    std::snprintf(b, sizeof b, "%.9g", static_cast<double>(f));
    return b;
}

// Everything loading made of an object tree: names, tags, layers, activity, transforms, and every
// reflected field of every component as it writes itself.
void Dump(const engine::GameObject& go, const std::string& indent, std::ostringstream& out) {
    const engine::Transform* t = go.transform();
    const auto p = t->localPosition();
    const auto r = t->localRotation();
    const auto s = t->localScale();
    out << indent << go.name() << " tag=" << go.tag() << " layer=" << go.layer() << " active=" << go.activeSelf()
        << " p=" << Num(p.x) << "," << Num(p.y) << "," << Num(p.z) << " r=" << Num(r.x) << "," << Num(r.y) << ","
        << Num(r.z) << "," << Num(r.w) << " s=" << Num(s.x) << "," << Num(s.y) << "," << Num(s.z) << "\n";
    // Components are dumped in the order the object holds them, so a changed order shows up as a
    // difference as well.
    for (const auto& c : go.components()) {
        const engine::TypeInfo* type = c->type();
        out << indent << "  [" << (type ? type->name : "?") << "]";
        if (auto* b = dynamic_cast<const engine::Behaviour*>(c.get())) out << " enabled=" << b->enabled();
        out << "\n";
        // Walks from the component's own type up through its bases and writes one line per type,
        // so inherited fields are compared too. A component without type information prints "?"
        // above and skips this loop.
        for (const engine::TypeInfo* k = type; k; k = k->base) {
            out << indent << "    " << engine::WriteFields(*k, static_cast<engine::Object*>(c.get())).dump() << "\n";
        }
    }
    // Two more spaces for each level keep the parentage in the text: the same objects under a
    // different parent give a different dump.
    for (const auto& child : go.children()) Dump(*child, indent + "  ", out);
}

// Objects that are neither components nor game objects are referred to by instance id, which differs from
// one load to the next: each id becomes the order in which it first appears.
std::string NumberIds(const std::string& dump) {
    // Maps an id to its position in order of first appearance. For example {"ref":812} {"ref":57}
    // {"ref":812} becomes {"ref":#0} {"ref":#1} {"ref":#0}, so two loads that hand out other ids
    // but link the same objects give the same text.
    std::map<std::string, int> seen;
    std::string out;
    // Matches the compact form that dump() writes without arguments. With indented output there
    // would be a space after the colon and no id would be found.
    const std::string key = "{\"ref\":";
    size_t at = 0;
    for (size_t hit; (hit = dump.find(key, at)) != std::string::npos;) {
        size_t end = hit + key.size();
        while (end < dump.size() && std::isdigit(static_cast<unsigned char>(dump[end]))) ++end;
        out += dump.substr(at, hit + key.size() - at);
        const std::string id = dump.substr(hit + key.size(), end - hit - key.size());
        // No digits follow, so the value is not an instance id. The key has already been copied to
        // the output; going on right behind it leaves the value to be copied with the next piece.
        if (id.empty()) {
            at = hit + key.size();
            continue;
        }
        // The size is taken before the insertion, so the first id gets 0. For an id seen before,
        // emplace changes nothing and returns the entry with its old number.
        auto it = seen.emplace(id, static_cast<int>(seen.size())).first;
        out += "#" + std::to_string(it->second);
        at = end;
    }
    return out + dump.substr(at);
}

// A content file as the game loads it, from the content folder set now.
std::string LoadAndDump(const std::string& relative, std::string& error) {
    // Both folders use the same relative paths, so an asset cached from one folder must not stand
    // in for the one about to be loaded from the other.
    engine::AssetDatabase::ClearCache();
    std::ostringstream out;
    std::vector<std::string> errors;
    // An empty result stands for a failed load, and the caller asserts on that. A scene that loads
    // without a single object also gives an empty string and so counts as failed.
    if (relative.ends_with(".scene.json")) {
        std::vector<std::unique_ptr<engine::GameObject>> roots;
        if (!engine::SceneLoader::LoadSceneFile(relative, roots, errors)) {
            for (auto& e : errors) error += e + "\n";
            return {};
        }
        for (auto& root : roots) Dump(*root, "", out);
    } else {
        auto prefab = engine::AssetDatabase::Load<engine::Prefab>(relative, &error);
        if (!prefab || !prefab->root()) return {};
        Dump(*prefab->root(), "", out);
    }
    return NumberIds(out.str());
}

// Two JSON trees read the same by the loader: the same structure and strings, numbers of the same kind
// (whole or fraction) with the same single-precision value, and a layer name where a layer number was.
bool SameForTheLoader(const nlohmann::json& a, const nlohmann::json& b, const std::string& key, std::string& why) {
    // The exemption runs one way: a is the original and b the formatted tree. It needs the key,
    // which the object branch below passes down, and the project settings loaded in SetUp, which
    // turn a name such as "Ignore Raycast" back into its index 2.
    if (key == "layer" && a.is_number_integer() && b.is_string()) {
        if (engine::ProjectSettings::LayerIndex(b.get<std::string>()) == a.get<int>()) return true;
        why = "layer " + a.dump() + " became " + b.dump();
        return false;
    }
    // Numbers are handled before the type comparison because the parser stores 17 as unsigned and
    // -17 as signed. is_number_integer is true for both, so only whole against fraction counts as
    // a different kind.
    if (a.is_number() && b.is_number()) {
        if (a.is_number_integer() != b.is_number_integer()) {
            why = a.dump() + " and " + b.dump() + " are not the same kind of number";
            return false;
        }
        // Whole numbers must match exactly, fractions only after rounding to float:
        // 1.9500000000000002 and 1.95 are different doubles but the same float, so shortening one
        // to the other passes.
        if (a.is_number_integer() ? a.get<int64_t>() == b.get<int64_t>()
                                  : static_cast<float>(a.get<double>()) == static_cast<float>(b.get<double>())) {
            return true;
        }
        why = a.dump() + " became " + b.dump();
        return false;
    }
    if (a.type() != b.type()) {
        why = a.dump() + " became " + b.dump();
        return false;
    }
    if (a.is_object()) {
        // With equal sizes, finding each key of a in b is enough to prove that the key sets are
        // the same. The order of the keys is not compared.
        if (a.size() != b.size()) {
            why = "keys differ";
            return false;
        }
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key())) {
                why = "\"" + it.key() + "\" is gone";
                return false;
            }
            if (!SameForTheLoader(it.value(), b[it.key()], it.key(), why)) return false;
        }
        return true;
    }
    if (a.is_array()) {
        if (a.size() != b.size()) {
            why = "a list changed its length";
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            // Elements get an empty key, so a number inside a list never gets the layer exemption,
            // even if the list itself is called "layer".
            if (!SameForTheLoader(a[i], b[i], {}, why)) return false;
        }
        return true;
    }
    // Strings, booleans and nulls end up here; numbers, objects and lists have returned above.
    if (a == b) return true;
    why = a.dump() + " became " + b.dump();
    return false;
}

// The content formatter (tools/contentfmt) run over a copy of the game's content: every scene and prefab
// loads into exactly the objects it loaded into before, and every other content file reads the same.
class ContentFormatTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Runtime::Get().Reset();
        engine::AssetDatabase::ClearCache();
        bramblix::RegisterAllTypes();
        // Remembered before it is overwritten, so that TearDown can hand the old path back to
        // whichever tests run next in this process.
        oldContent_ = engine::Application::contentPath();
        engine::Application::SetContentPath(kContent.string());
        engine::ProjectSettings::Load();
        // The process id and the test name make the folder unique, so tests running side by side
        // in several processes do not rewrite each other's copy.
        copy_ = fs::temp_directory_path() /
                ("bramblix-contentfmt-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // fs::copy without an overwrite option fails on files that already exist, so leftovers
        // from an aborted run with the same name have to go first.
        fs::remove_all(copy_);
        fs::copy(kContent, copy_, fs::copy_options::recursive);
    }
    void TearDown() override {
        engine::Runtime::Get().Reset();
        engine::AssetDatabase::ClearCache();
        engine::Application::SetContentPath(oldContent_);
        fs::remove_all(copy_);
    }
    // Lists the original folder, not the copy, so a file missing from the copy shows up as a
    // failure. The paths are relative with forward slashes and fit under either folder. They are
    // sorted because directory iteration has no fixed order.
    std::vector<std::string> ContentFiles(const std::string& suffix) const {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(kContent)) {
            const std::string rel = fs::relative(e.path(), kContent).generic_string();
            if (e.is_regular_file() && rel.ends_with(suffix)) out.push_back(rel);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The folder the script is allowed to rewrite; the real content is only read.
    fs::path copy_;
    std::string oldContent_;
};

TEST_F(ContentFormatTest, FormattedContentLoadsExactlyAsBefore) {
    // Without --check the script rewrites the files in place, so from here on copy_ holds
    // formatted content.
    ASSERT_EQ(Shell("python3 " + Quote(kFormatter) + " " + Quote(copy_.string())), 0);
    // --check exits with 1 when a file would change, as the next test shows, so 0 straight after
    // formatting means that a second pass has nothing left to do.
    EXPECT_EQ(Shell("python3 " + Quote(kFormatter) + " --check " + Quote(copy_.string()) + " > /dev/null"), 0)
        << "formatting formatted content changes it again";

    int loaded = 0;
    for (const std::string& suffix : {std::string(".scene.json"), std::string(".prefab.json")}) {
        for (const std::string& rel : ContentFiles(suffix)) {
            SCOPED_TRACE(rel);
            // The previous round left the path on the copy, so it has to be set back before the
            // original is loaded.
            engine::Application::SetContentPath(kContent.string());
            std::string error;
            const std::string before = LoadAndDump(rel, error);
            ASSERT_FALSE(before.empty()) << error;
            engine::Application::SetContentPath(copy_.string());
            const std::string after = LoadAndDump(rel, error);
            ASSERT_FALSE(after.empty()) << error;
            EXPECT_EQ(before, after);
            ++loaded;
        }
    }
    engine::Application::SetContentPath(kContent.string());
    // Guards against a pass without work: if the listing came back empty or short, the loop above
    // would compare little or nothing and still succeed.
    EXPECT_GE(loaded, 40) << "every scene and prefab";

    for (const std::string& rel : ContentFiles(".json")) {
        SCOPED_TRACE(rel);
        // The last argument turns parse exceptions off: bad JSON, or the empty text used for an
        // unreadable file, gives a discarded value. If that happens to the original alone, the
        // type comparison reports it.
        auto a = nlohmann::json::parse(engine::ReadWholeFile((kContent / rel).string()).value_or(""), nullptr, false);
        auto b = nlohmann::json::parse(engine::ReadWholeFile((copy_ / rel).string()).value_or(""), nullptr, false);
        ASSERT_FALSE(b.is_discarded()) << "the formatter wrote JSON the loader cannot read";
        std::string why;
        EXPECT_TRUE(SameForTheLoader(a, b, {}, why)) << why;
    }
}

TEST_F(ContentFormatTest, TheLayoutIsShortAndExact) {
    const fs::path scene = copy_ / "scenes" / "Tiny.scene.json";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // script starts. The values probe the edges: a double with noise digits, a whole -10, a
    // fraction 45.0, a tiny 1e-7 and the largest float. The component's own "layer" must stay a
    // number, while those of the two objects become names.
    std::ofstream(scene) << R"({"objects": [{"name": "A", "layer": 2, "position": [1.9500000000000002, 0.1, -10],
        "components": [{"type": "Spinner", "degreesPerSecond": 45.0, "layer": 2}],
        "children": [{"name": "B", "layer": 7, "scale": [1e-7, 3.4028234663852886e38]}]}]})";
    const fs::path other = copy_ / "Other.json";
    std::ofstream(other) << R"({"layer": 2, "list": [0.30000001192092896, 17.0, 17, true], "e": []})";
    // Neither file is in the formatter's layout, so the check exits with 1 and lists both on
    // standard output. It must not write to them; the formatting run below starts from the same
    // text.
    EXPECT_EQ(Shell("python3 " + Quote(kFormatter) + " --check " + Quote(scene.string()) + " " + Quote(other.string()) +
                  " > " + Quote((copy_ / "check.txt").string())),
              1);
    const std::string listed = engine::ReadWholeFile((copy_ / "check.txt").string()).value_or("");
    EXPECT_NE(listed.find("Tiny.scene.json"), std::string::npos) << listed;
    EXPECT_NE(listed.find("Other.json"), std::string::npos) << listed;

    ASSERT_EQ(Shell("python3 " + Quote(kFormatter) + " " + Quote(scene.string()) + " " + Quote(other.string())), 0);
    // A list of plain numbers stays on one line. Floats shrink to the shortest text that still
    // reads back as the same float, so 3.4028234663852886e38 becomes 3.4028235e38, while 45.0
    // keeps its fraction and -10 stays whole.
    EXPECT_EQ(engine::ReadWholeFile(scene.string()).value_or(""),
              "{\n"
              "  \"objects\": [\n"
              "    {\n"
              "      \"name\": \"A\",\n"
              "      \"layer\": \"Ignore Raycast\",\n"
              "      \"position\": [1.95, 0.1, -10],\n"
              "      \"components\": [\n"
              "        {\n"
              "          \"type\": \"Spinner\",\n"
              "          \"degreesPerSecond\": 45.0,\n"
              "          \"layer\": 2\n"
              "        }\n"
              "      ],\n"
              "      \"children\": [\n"
              "        {\n"
              "          \"name\": \"B\",\n"
              "          \"layer\": \"Ragdoll\",\n"
              "          \"scale\": [1e-7, 3.4028235e38]\n"
              "        }\n"
              "      ]\n"
              "    }\n"
              "  ]\n"
              "}\n");
    // Outside scenes and prefabs a "layer" is just a number; a list with more than numbers is one per line.
    EXPECT_EQ(engine::ReadWholeFile(other.string()).value_or(""),
              "{\n  \"layer\": 2,\n  \"list\": [\n    0.3,\n    17.0,\n    17,\n    true\n  ],\n  \"e\": []\n}\n");

    // Files the loader would read wrongly or not at all are refused, and named.
    const fs::path twice = copy_ / "Twice.json";
    // A repeated key makes the meaning depend on which value the reader keeps. Exit code 2 sets
    // this refusal apart from the 1 of a failed check, and the file name is expected on standard
    // error.
    std::ofstream(twice) << R"({"a": 1, "a": 2})";
    EXPECT_EQ(Shell("python3 " + Quote(kFormatter) + " " + Quote(twice.string()) + " 2> " +
                  Quote((copy_ / "err.txt").string())),
              2);
    EXPECT_NE(engine::ReadWholeFile((copy_ / "err.txt").string()).value_or("").find("Twice.json"), std::string::npos);
    EXPECT_EQ(engine::ReadWholeFile(twice.string()).value_or(""), R"({"a": 1, "a": 2})") << "left as it was";
}

}  // namespace
