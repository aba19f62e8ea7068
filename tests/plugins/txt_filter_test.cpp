// The text filter "txt.flt" loaded as the host loads it: its record table, the
// text writer and reader round trip, exports that fail without touching the
// previous file, the reader's refusals of damaged files, point files, and
// names with accents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "model/object.h"

#include "views/cancel.h"

#include "tests/model/core_fixture.h"

namespace {

using Entry = int (*)(const char*);
using MainEntry = int (*)(unsigned char*, int);

// Each test works on an empty document with its own loaded filter and its own folder. The folder's
// name joins the process id and the test's name, so tests running side by side do not meet in the
// same files, and the tests that list the folder see nothing but what they and the filter put
// there.
class TxtFilterTest : public coretest::ModelTest {
  protected:
    void SetUp() override
    {
        coretest::ModelTest::SetUp();
        // Comes after the base class has set up the model, since it frees and rebuilds the layer
        // table.
        EmptyDocument();
        module_ = LoadLibrary(VELMORA_PROGRAM_DIR "/txt.flt");
        ASSERT_NE(module_, nullptr);
        dir_ =
            std::filesystem::temp_directory_path() / ("txtflt-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not end TearDown before the module is freed.
        std::filesystem::remove_all(dir_, ignored);
        if (module_)
            FreeLibrary(module_);
        coretest::ModelTest::TearDown();
    }

    // All the exports called through here share one shape: a path goes in, an int comes out.
    // MainEntryPoint has another signature and is fetched by its own cast in the table test.
    Entry Get(const char* name)
    {
        auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
        EXPECT_NE(entry, nullptr) << name;
        return entry;
    }
    // The path goes to the filter byte for byte, so it has to be in the program's Windows-1252,
    // not in the disk's UTF-8.
    int Call(const char* name, const std::string& path) { return Get(name)(path.c_str()); }

    // Binary mode keeps CR, LF and the end byte 26 as given. The stream is a temporary that is
    // destroyed at the end of its statement, so the file is flushed and closed before the path is
    // handed on. An existing file of that name is replaced, which the table tests use to write one
    // name again and again.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // A file that cannot be opened gives an empty string, so comparing with a known content also
    // proves that the file is there.
    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Back to the document the host hands a reader: an empty layer 0.
    static void EmptyDocument()
    {
        // Throws away the whole table, and with it each layer made before: a Layer pointer taken
        // earlier is dead after this call and must be fetched again.
        Layer_FreeTable();
        ASSERT_EQ(Layer_InitTable(), 1);
        Layer_DeleteAll();
        ASSERT_NE(Layer_GetPtr(0), nullptr);
        ASSERT_EQ(pLayerCur, Layer_GetPtr(0));
    }
    // Builds the node array with the program's own allocator, four bytes a node, so five nodes
    // take 20 bytes. The tests never free a list after handing it to Facet_Add or Object_Add, and
    // build a new one for each call.
    static int32_t* NodeList(std::initializer_list<int> nodes)
    {
        int32_t* list = nullptr;
        EXPECT_EQ(AllocPtr2_(&list, 0, static_cast<int>(nodes.size()) * 4, __FILE__, __LINE__), 1);
        int i = 0;
        for (int n : nodes)
            list[i++] = n;
        return list;
    }
    // Reads with the object loading dialog answered by clicking `choice`.
    int ReadAnswering(const std::string& path, int choice, int* asked)
    {
        // Two steps answer one dialog. The first sends a cancel, which must not close it; the
        // second must still find it with the default choice 1001 checked, then clicks the wanted
        // choice and confirms.
        coretest::DialogScript script;
        // Cancel and Escape leave the choice to be made.
        script.steps.push_back([](HWND dlg) { PostMessage(dlg, WM_COMMAND, IDCANCEL, 0); });
        script.steps.push_back([&](HWND dlg) {
            // Counted in the confirming step, so `asked` grows by one for each dialog answered and
            // not for each message sent.
            ++*asked;
            EXPECT_EQ(IsDlgButtonChecked(dlg, 1001), BST_CHECKED);
            coretest::Click(dlg, choice);
            PostMessage(dlg, WM_COMMAND, IDOK, 0);
        });
        return script.Run([&] { return Call("Txt_Read", path); });
    }
    // The names in the test's folder.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no particular order; sorting makes the
        // comparison with a fixed list possible.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string LastBox() const
    {
        // Gives an empty string when no box was shown, so a test fails on the text instead of
        // asking for box number -1.
        const int n = Headless_MessageBoxCount();
        return n > 0 ? Headless_MessageBoxText(n - 1) : "";
    }

    HMODULE module_ = nullptr;
    std::filesystem::path dir_;
};

TEST_F(TxtFilterTest, RecordTableListsReadersWritersAndRecognisersInOrder)
{
    auto main = reinterpret_cast<MainEntry>(reinterpret_cast<void*>(GetProcAddress(module_, "MainEntryPoint")));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main(nullptr, 0), 6);

    // Room for eight records where six are expected, filled with 0xAB so that a byte written past
    // the sixth shows.
    std::vector<unsigned char> records(8 * 252, 0xAB);
    EXPECT_EQ(main(records.data(), 8), 6);
    struct Expected {
        const char *entry, *description, *extension;
        int kind;
    };
    // The last column is the record's kind: 0 for the readers, 1 for the writers, 2 for the
    // recognisers.
    const Expected table[] = {{"Txt_Read", "Texte", "TXT", 0},
                              {"Txt_WritePC", "Texte", "TXT", 1},
                              {"Txt_WriteMAC", "Texte (Macintosh)", "TXT", 1},
                              {"Txt_Accept", "Texte", "TXT", 2},
                              {"Txt_ReadGeo", "Triplets XYZ", "GEO", 0},
                              {"Txt_AcceptGeo", "Triplets XYZ", "GEO", 2}};
    for (int i = 0; i < 6; ++i) {
        // A record is 252 bytes: four zero bytes, the entry name at 4, four more zero bytes at 84,
        // the description at 88, the extension at 168 and the kind at 248.
        const unsigned char* r = records.data() + i * 252;
        EXPECT_EQ(std::memcmp(r, "\0\0\0\0", 4), 0) << i;  // the host's fields stay 0
        EXPECT_EQ(std::memcmp(r + 84, "\0\0\0\0", 4), 0) << i;
        EXPECT_STREQ(reinterpret_cast<const char*>(r + 4), table[i].entry);
        EXPECT_STREQ(reinterpret_cast<const char*>(r + 88), table[i].description);
        EXPECT_STREQ(reinterpret_cast<const char*>(r + 168), table[i].extension);
        // The kind is put together from its four bytes, lowest first, so the check depends neither
        // on alignment nor on the byte order of the machine.
        EXPECT_EQ(r[248] | r[249] << 8 | r[250] << 16 | r[251] << 24, table[i].kind);
        EXPECT_NE(GetProcAddress(module_, table[i].entry), nullptr) << table[i].entry;
    }
    EXPECT_EQ(records[6 * 252], 0xAB);  // nothing past the table

    // With room for one record the second one must stay untouched, as byte 252 shows.
    std::vector<unsigned char> one(2 * 252, 0xAB);
    EXPECT_EQ(main(one.data(), 1), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(one.data() + 4), "Txt_Read");
    EXPECT_EQ(one[252], 0xAB);
}

TEST_F(TxtFilterTest, WriterProducesTheExpectedLines)
{
    Layer* layer = Layer_GetPtr(0);
    ASSERT_NE(layer, nullptr);
    Node_Add(layer, 12.5f, 0.25f, 123456.78f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(layer, -1.0f, 0.0f, 0.5f, 0, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    Node_Add(layer, 0.0f, 1.0f, 0.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    // Up to four vertices go in the four arguments and the list stays null; the facets of five
    // vertices in the round-trip test use the list instead.
    ASSERT_EQ(Facet_Add(layer, 1, 7, 3, 0, 1, 2, 0, nullptr, 0, 0), 1);
    ASSERT_NE(Object_Add(layer, "SPNa", NodeList({0, 1}), 2, 1, 1), nullptr);

    const std::string path = (dir_ / "m.txt").string();
    ASSERT_EQ(Call("Txt_WritePC", path), 1);
    const std::string text = Slurp(path);
    // Nodes are numbered from 0 in the model and from 1 in the file. The second node's link to the
    // first appears once, in the first node's row, as 2. Coordinates carry eight digits, a leading
    // zero included: 12.500000, 0.2500000, 123456.78. The facet row is number, colour 7, three
    // vertices and their nodes; the spline is number, two nodes and their numbers, without its
    // name SPNa.
    const std::string expected = "TEXTVMX1_PC\r\nL0\t3\r\n"
                                 "1\t12.500000\t0.2500000\t123456.78\t2\t*\t*\t*\r\n"
                                 "2\t-1.0000000\t0.0000000\t0.5000000\t*\t*\t*\t*\r\n"
                                 "3\t0.0000000\t1.0000000\t0.0000000\t*\t*\t*\t*\r\n"
                                 "F0\t1\r\n1\t7\t3\t1\t2\t3\r\n"
                                 "S0\t1\r\n1\t2\t1\t2\r\n\x1a";
    EXPECT_EQ(text, expected);

    // A model without nodes: the header and the end byte only.
    EmptyDocument();
    // Layer 0 still exists here, but a layer without nodes gets no section.
    ASSERT_EQ(Call("Txt_WritePC", path), 1);
    EXPECT_EQ(Slurp(path), "TEXTVMX1_PC\r\n\x1a");

    // Cancel writes nothing: the previous file stays, and the export did not happen.
    for (int i = 0; i < 150; ++i)
        Node_Add(Layer_GetPtr(0), float(i), 0.0f, 0.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    // The flag is raised before the writer starts and lowered right after the call, as it is a
    // global that would also stop the exports further down.
    bCancel = 1;
    EXPECT_EQ(Call("Txt_WritePC", path), 0);
    bCancel = 0;
    EXPECT_EQ(Slurp(path), "TEXTVMX1_PC\r\n\x1a");
    // A cancel is the user's own wish, so no box is shown, and the folder listing proves that no
    // half-written file stays beside the old one.
    EXPECT_EQ(Headless_MessageBoxCount(), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"m.txt"});

    // A file that cannot be created is named in the box, with the reason.
    const std::string nowhere = (dir_ / "no" / "such.txt").string();
    EXPECT_EQ(Call("Txt_WriteMAC", nowhere), 0);
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_STREQ(Headless_MessageBoxCaption(0), "Erreur d'acc\xE8s fichier");
    // rfind with position 0 tests that the box begins with this text; whatever follows the reason
    // is left open.
    EXPECT_EQ(LastBox().rfind(nowhere + "\nCe fichier n'a pas \xE9t\xE9 enregistr\xE9 : son dossier n'existe pas.", 0),
              0u)
        << LastBox();
}

// Exporting over a file writes beside it and puts the new file in its place
// only when complete: a full disk, or a node the format cannot link, leaves
// the previous file byte for byte and no temporary file.
TEST_F(TxtFilterTest, FailedExportKeepsThePreviousFileWhole)
{
    // The earlier file is a complete export of an empty model, short enough to compare byte for
    // byte after each failure.
    const std::string path = Write("plan.txt", "TEXTVMX1_PC\r\n\x1a");
    Layer* layer = Layer_GetPtr(0);
    for (int i = 0; i < 3000; ++i)
        Node_Add(layer, float(i), 0.5f, -2.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);

    // Writes past 16 KiB fail, as on a full disk.
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. A node row
    // takes at least 42 bytes, so 3000 of them come to about 126,000 bytes, far past the 16,384
    // allowed.
    small.rlim_cur = 16 * 1024;
    // By default this signal ends the process when a file outgrows the limit. Ignored, it lets the
    // write fail with an error, which is what the filter has to cope with.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int full = Call("Txt_WritePC", path);
    // The limit holds for the whole process, so it is lifted before the first check, whose output
    // could itself go to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_EQ(full, 0);
    EXPECT_EQ(Slurp(path), "TEXTVMX1_PC\r\n\x1a");
    // The old file must be the sole entry: the partly written one beside it has to be gone.
    EXPECT_EQ(Names(), std::vector<std::string>{"plan.txt"});
    ASSERT_EQ(Headless_MessageBoxCount(), 1);
    EXPECT_NE(LastBox().find("le disque est plein"), std::string::npos) << LastBox();
    EXPECT_NE(LastBox().find("intact"), std::string::npos) << LastBox();

    // Ten nodes all joined: no row of four links holds every segment.
    EmptyDocument();
    layer = Layer_GetPtr(0);
    for (int i = 0; i < 10; ++i)
        Node_Add(layer, float(i), 0.0f, 0.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    // Ten nodes joined in pairs make 45 segments, while ten rows of four links hold 40, so no way
    // of sharing them out can succeed.
    for (int i = 0; i < 10; ++i)
        for (int j = i + 1; j < 10; ++j)
            Vector_Add(layer, i, j, 0, nullptr, 1, 0);
    EXPECT_EQ(Call("Txt_WriteMAC", path), 0);
    EXPECT_EQ(Slurp(path), "TEXTVMX1_PC\r\n\x1a");
    EXPECT_EQ(Names(), std::vector<std::string>{"plan.txt"});
}

TEST_F(TxtFilterTest, BothFormsReadBackTheModel)
{
    Layer* base = Layer_GetPtr(0);
    for (int i = 0; i < 6; ++i)
        Node_Add(base, float(i), float(i * i), -0.125f * i, i > 0 ? i - 1 : NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE,
                 0);
    ASSERT_EQ(Facet_Add(base, 1, 3, 4, 0, 1, 2, 3, nullptr, 0, 0), 1);
    // Five vertices do not fit the four arguments, so this facet brings its own list; the first
    // one, with four, does without.
    ASSERT_EQ(Facet_Add(base, 1, 9, 5, 0, 0, 0, 0, NodeList({0, 1, 2, 3, 4}), 0, 0), 1);
    // Plain objects and both kinds of spline on one layer.
    ASSERT_NE(Object_Add(base,
                         "Pi\xE8"
                         "ce",
                         NodeList({0, 1, 2}), 3, 0, 1),
              nullptr);
    ASSERT_NE(Object_Add(base, "SPNx", NodeList({3, 4}), 2, 1, 1), nullptr);
    ASSERT_NE(Object_Add(base, "Cadre", NodeList({4, 5}), 2, 0, 1), nullptr);
    Layer* second = Layer_Create(7, 0);
    ASSERT_NE(second, nullptr);
    Node_Add(second, 1e9f, 2.0f, 3.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);

    // Each writer gets the model built afresh, because reading the file back replaces the
    // document. The build above checks that the calls succeed; this one repeats them without
    // checks.
    for (const char* writer : {"Txt_WritePC", "Txt_WriteMAC"}) {
        SCOPED_TRACE(writer);
        EmptyDocument();
        base = Layer_GetPtr(0);
        for (int i = 0; i < 6; ++i)
            Node_Add(base, float(i), float(i * i), -0.125f * i, i > 0 ? i - 1 : NODE_NONE, NODE_NONE, NODE_NONE,
                     NODE_NONE, 0);
        Facet_Add(base, 1, 3, 4, 0, 1, 2, 3, nullptr, 0, 0);
        Facet_Add(base, 1, 9, 5, 0, 0, 0, 0, NodeList({0, 1, 2, 3, 4}), 0, 0);
        Object_Add(base,
                   "Pi\xE8"
                   "ce",
                   NodeList({0, 1, 2}), 3, 0, 1);
        Object_Add(base, "SPNx", NodeList({3, 4}), 2, 1, 1);
        Object_Add(base, "Cadre", NodeList({4, 5}), 2, 0, 1);
        Node_Add(Layer_Create(7, 0), 1e9f, 2.0f, 3.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);

        const std::string path = (dir_ / "round.txt").string();
        ASSERT_EQ(Call(writer, path), 1);
        const std::string text = Slurp(path);
        const bool mac = std::string(writer) == "Txt_WriteMAC";
        // The Macintosh form ends its lines with CR alone, so it must hold no LF at all, while the
        // PC form must hold at least one.
        EXPECT_EQ(text.find('\n') == std::string::npos, mac);
        // The same letter is byte E8 in Windows-1252 and 8F in the Macintosh character set. The
        // writer converts it, and the name read back below must be in Windows-1252 again for both
        // forms.
        EXPECT_NE(text.find(mac ? "Pi\x8F"
                                  "ce"
                                : "Pi\xE8"
                                  "ce"),
                  std::string::npos);

        EmptyDocument();
        int asked = 0;
        // Choice 1001 loads the objects; the dialog appears because the file has plain objects
        // besides the spline.
        ASSERT_EQ(ReadAnswering(path, 1001, &asked), 1) << LastBox();
        Layer* read = Layer_GetPtr(0);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->iNbNode, 6);
        EXPECT_FLOAT_EQ(read->pNode[5].y, 25.0f);
        EXPECT_FLOAT_EQ(read->pNode[3].z, -0.375f);
        // Nodes 1 to 5 are each linked to the one before, which makes five segments for six nodes.
        EXPECT_EQ(read->iNbVector, 5);
        ASSERT_EQ(read->iNbFacet, 2);
        EXPECT_EQ(read->pFacet[0].iColor, 3);
        EXPECT_EQ(NodeCycle(read, 1), (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(read->pFacet[1].iColor, 9);
        ASSERT_EQ(read->iNbObject, 3);
        int plain = 0, splines = 0;
        // Objects are told apart by type and node count, not by index, so the test does not depend
        // on plain objects and splines coming back in the order they were made.
        for (int o = 0; o < read->iNbObject; ++o) {
            const Object& object = read->pObject[o];
            if (object.iType == 0) {
                ++plain;
                if (object.iNbNode == 3) {
                    EXPECT_STREQ(object.szName, "Pi\xE8"
                                                "ce");
                }
            } else {
                ++splines;
                EXPECT_EQ(object.iNbNode, 2);
            }
        }
        EXPECT_EQ(plain, 2);
        EXPECT_EQ(splines, 1);
        Layer* far = Layer_GetPtr(7);
        ASSERT_NE(far, nullptr);
        ASSERT_EQ(far->iNbNode, 1);
        EXPECT_FLOAT_EQ(far->pNode[0].x, 1e9f);
    }
}

TEST_F(TxtFilterTest, ReaderAcceptsTheOlderFormsAndLooseSpelling)
{
    // Older header without facet colours; a comma as decimal point; a link to
    // the node itself makes no segment; a spline line followed directly by the
    // next one has no name.
    const std::string path = Write("old.txt", "TEXTVMX+\r\nL0\t3\r\n"
                                              "1\t1,5\t0\t0\t1\t*\t*\t*\r\n"
                                              "2\t0\t2.25\t0\t1\t*\t*\t*\r\n"
                                              "3\t0\t0\t3\t2\t1\t*\t*\r\n"
                                              "F0\t1\r\n1\t3\t1\t2\t3\r\n"
                                              "S0\t2\r\n1\t2\t1\t2\r\n2\t2\t2\t3\r\nArc\r\n\x1a");
    // Read without a dialog script: the file holds splines but no plain objects, so there is
    // nothing to ask.
    ASSERT_EQ(Call("Txt_Read", path), 1) << LastBox();
    Layer* layer = Layer_GetPtr(0);
    ASSERT_EQ(layer->iNbNode, 3);
    EXPECT_FLOAT_EQ(layer->pNode[0].x, 1.5f);
    // The rows give four links, 1 to 1, 2 to 1, 3 to 2 and 3 to 1; the first joins a node to
    // itself and is dropped, which leaves three.
    EXPECT_EQ(layer->iNbVector, 3);
    ASSERT_EQ(layer->iNbFacet, 1);
    // This header's facet rows have no colour column, so "1 3 1 2 3" means facet 1 with three
    // vertices 1, 2 and 3, and the colour is left at 0.
    EXPECT_EQ(layer->pFacet[0].iColor, 0);
    EXPECT_EQ(NodeCycle(layer, 0), (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(layer->iNbObject, 2);
    EXPECT_EQ(layer->pObject[0].iType, 1);
    EXPECT_EQ(layer->pObject[1].iType, 1);
    // The row "2 2 2 3" after the first spline is taken as the second spline and not as a name;
    // only the last one is followed by a name line.
    EXPECT_STREQ(layer->pObject[1].szName, "Arc");
    EXPECT_EQ(Headless_MessageBoxCount(), 0);

    // The same facet line where colours are expected: colour 3, one vertex.
    EmptyDocument();
    const std::string pc = Write("pc.txt", "TEXTVMX1_PC\r\nL0\t3\r\n1\t0\t0\t0\t*\t*\t*\t*\r\n"
                                           "2\t0\t0\t0\t*\t*\t*\t*\r\n3\t0\t0\t0\t*\t*\t*\t*\r\n"
                                           "F0\t1\r\n1\t3\t1\t2\t3\r\n\x1a");
    EXPECT_EQ(Call("Txt_Read", pc), 0);
    // One vertex is too few for a facet, and it is refused with the same code as the facet of two
    // vertices in the table of damaged files.
    EXPECT_NE(LastBox().find("(393)"), std::string::npos) << LastBox();
    EXPECT_NE(LastBox().find(" sur le caract\xE8re "), std::string::npos) << LastBox();  // program text is Windows-1252
}

TEST_F(TxtFilterTest, ObjectLoadingIsAskedOncePerRead)
{
    // Two plain objects in one section, so a reader that asked for each object would count 2
    // instead of 1.
    const std::string path =
        Write("objects.txt", "TEXTVMX1_PC\r\nL0\t2\r\n1\t0\t0\t0\t2\t*\t*\t*\r\n2\t1\t0\t0\t*\t*\t*\t*\r\n"
                             "O0\t2\r\n1\t2\t1\t2\r\nA\r\n2\t1\t2\r\nB\r\n\x1a");
    int asked = 0;
    ASSERT_EQ(ReadAnswering(path, 1001, &asked), 1) << LastBox();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Layer_GetPtr(0)->iNbObject, 2);

    // A new read asks again; skipping objects still reads the nodes.
    EmptyDocument();
    ASSERT_EQ(ReadAnswering(path, 1000, &asked), 1) << LastBox();
    // `asked` runs on over both reads: 1 from the first and 1 from this one.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Layer_GetPtr(0)->iNbNode, 2);
    EXPECT_EQ(Layer_GetPtr(0)->iNbObject, 0);
}

// Damaged files: the read stops at the first fault with its code, never
// crashes, and inside a section returns 0 so that the host drops the document.
TEST_F(TxtFilterTest, DamagedFilesStopWithTheirCode)
{
    // Negative, so it cannot be mistaken for a code that a box shows between brackets.
    constexpr int kCut = -1;  // the file ends inside a line: the box says it is incomplete
    const std::string node = "1\t0\t0\t0\t*\t*\t*\t*\r\n";
    // Three loose nodes on layer 0, so that facet and object rows have the valid numbers 1 to 3
    // and a 9 is outside.
    const std::string nodes3 = "L0\t3\r\n" + node + "2\t0\t0\t0\t*\t*\t*\t*\r\n3\t0\t0\t0\t*\t*\t*\t*\r\n";
    // `result` is the reader's return value: 1 where the fault lies between sections, with what
    // came before it kept, and 0 where the header or a section is itself at fault.
    struct Case {
        const char* name;
        std::string body;
        int code;
        int result;
    };
    // Several bodies sit right at a limit. Layer 1001 is refused by its number, while 1000 passes
    // that test and fails when it is made. A count of 99999999999999999999 does not even fit 64
    // bits, yet must end like any other count too large for the file. A 1 with forty zeros is
    // 1e40, above the largest float of about 3.4e38. The name with NUL bytes is built with its
    // length, since a plain literal would stop at the first NUL.
    const Case cases[] = {
        {"unknown header", "TEXTVMX2\r\n", 185, 0},
        {"header too long", std::string(300, 'T') + "\r\n", 194, 0},
        {"stray character between sections", "TEXTVMX1_PC\r\nX", 923, 1},
        {"layer line without TAB", "TEXTVMX1_PC\r\nL0\r\n", 692, 0},
        {"layer above 1000", "TEXTVMX1_PC\r\nL1001\t1\r\n", 725, 0},
        {"layer 1000 cannot be made", "TEXTVMX1_PC\r\nL1000\t1\r\n", 702, 0},
        {"layer read twice", "TEXTVMX1_PC\r\nL0\t1\r\n" + node + "L0\t1\r\n", 726, 0},
        {"zero nodes", "TEXTVMX1_PC\r\nL0\t0\r\n", 695, 0},
        {"more nodes than the file can hold", "TEXTVMX1_PC\r\nL0\t2000000000\r\n", 706, 0},
        {"node count overflowing", "TEXTVMX1_PC\r\nL0\t99999999999999999999\r\n", 706, 0},
        {"facets of a layer never read", "TEXTVMX1_PC\r\nF3\t1\r\n", 781, 0},
        {"node out of sequence", "TEXTVMX1_PC\r\nL0\t2\r\n2\t0\t0\t0\t*\t*\t*\t*\r\n", 249, 0},
        {"bad coordinate", "TEXTVMX1_PC\r\nL0\t1\r\n1\t0\t1.2.3\t0\t*\t*\t*\t*\r\n", 259, 0},
        {"coordinate no float holds", "TEXTVMX1_PC\r\nL0\t1\r\n1\t0\t0\t1" + std::string(40, '0') + "\t*\t*\t*\t*\r\n",
         264, 0},
        {"link to a missing node", "TEXTVMX1_PC\r\nL0\t1\r\n1\t0\t0\t0\t*\t*\t5\t*\r\n", 296, 0},
        {"letter in a node line", "TEXTVMX1_PC\r\nL0\t1\r\n1\t0\tx\t0\t*\t*\t*\t*\r\n", 321, 0},
        {"short node line", "TEXTVMX1_PC\r\nL0\t1\r\n1\t0\t0\t0\r\n", 210, 0},
        {"truncated node section", "TEXTVMX1_PC\r\nL0\t2\r\n" + node, kCut, 0},
        {"header without its line end", "TEXTVMX1_PC", kCut, 0},
        {"facet with two vertices", "TEXTVMX1_PC\r\n" + nodes3 + "F0\t1\r\n1\t0\t2\t1\t2\r\n", 393, 0},
        {"facet vertex outside the layer", "TEXTVMX1_PC\r\n" + nodes3 + "F0\t1\r\n1\t0\t3\t1\t9\t2\r\n", 400, 0},
        {"facet with a vertex too many", "TEXTVMX1_PC\r\n" + nodes3 + "F0\t1\r\n1\t0\t3\t1\t2\t3\t1\r\n", 416, 0},
        {"huge facet vertex count", "TEXTVMX1_PC\r\n" + nodes3 + "F0\t1\r\n1\t0\t2000000000\t1\r\n", 361, 0},
        {"huge object node count", "TEXTVMX1_PC\r\n" + nodes3 + "O0\t1\r\n1\t2000000000\t1\r\n", 607, 0},
        {"object count differs", "TEXTVMX1_PC\r\n" + nodes3 + "S0\t1\r\n1\t3\t1\t2\r\n", 473, 0},
        {"TAB in a plain object's name", "TEXTVMX1_PC\r\n" + nodes3 + "O0\t1\r\n1\t2\t1\t2\r\nA\tB\r\n", 669, 0},
        {"NUL in a plain object's name",
         "TEXTVMX1_PC\r\n" + nodes3 + "O0\t1\r\n1\t2\t1\t2\r\n" + std::string("\0\0B\r\n", 5), 669, 0},
        {"byte 26 inside a spline line", "TEXTVMX1_PC\r\n" + nodes3 + "S0\t1\r\n1\t2\t1\x1a", 528, 0},
        {"error after a complete section", "TEXTVMX1_PC\r\n" + nodes3 + "?", 923, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyDocument();
        Headless_Reset();
        const int before = Headless_MessageBoxCount();
        EXPECT_EQ(Call("Txt_Read", Write("bad.txt", c.body)), c.result);
        // Exactly one box a case: the first fault ends the reading, and no second message follows
        // from it.
        ASSERT_EQ(Headless_MessageBoxCount(), before + 1);
        if (c.code == kCut) {
            EXPECT_NE(LastBox().find("incomplet"), std::string::npos) << LastBox();
            continue;
        }
        // The brackets belong to the searched text, so that a code cannot match as part of a
        // longer number.
        const std::string code = std::string("(").append(std::to_string(c.code)).append(")");
        EXPECT_NE(LastBox().find(code), std::string::npos) << LastBox();
        EXPECT_STREQ(Headless_MessageBoxCaption(before), "Txt_Read");
    }
    // An empty or missing file, or a folder, is no text model: refused with
    // the box of a file no filter takes, never in silence.
    for (const std::string& path : {Write("empty.txt", ""), (dir_ / "missing.txt").string(), dir_.string()}) {
        SCOPED_TRACE(path);
        EmptyDocument();
        // The boxes are not reset in this loop, so each round measures from the count that it
        // starts with.
        const int before = Headless_MessageBoxCount();
        EXPECT_EQ(Call("Txt_Read", path), 0);
        ASSERT_EQ(Headless_MessageBoxCount(), before + 1);
        EXPECT_EQ(LastBox(), "Aucun filtre n'a r\xE9ussi \xE0 interpr\xE9ter ce fichier.");
    }
}

// The box names the character and the line of the fault: characters are
// counted from 1 on the first line and from 0 on the others, the LF of a
// CR LF being the first character of its line, between sections as inside
// them; blank lines between sections are not counted. Its text is
// Windows-1252, as every text the program shows.
TEST_F(TxtFilterTest, ErrorBoxesNameTheCharacterAndLineInWindows1252)
{
    const std::string nodes3 =
        "L0\t3\r\n1\t0\t0\t0\t*\t*\t*\t*\r\n2\t0\t0\t0\t*\t*\t*\t*\r\n3\t0\t0\t0\t*\t*\t*\t*\r\n";
    struct Case {
        std::string body;
        int code, pos, line;
    };
    const Case cases[] = {
        {"TEXTVMX2\r\n", 185, 9, 1},
        {"TEXTVMX1_PC\r\nX", 923, 1, 2},
        {"TEXTVMX1_PC\nX", 923, 0, 2},
        {"TEXTVMX1_PC\r\n\r\n  X", 923, 3, 2},
        {"TEXTVMX1_PC\r\nL0\t1\r\n1\t0\tx", 321, 5, 3},
        {"TEXTVMX1_PC\r\n" + nodes3 + "?", 923, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EmptyDocument();
        Call("Txt_Read", Write("bad.txt", c.body));
        char expected[128];
        std::snprintf(expected, sizeof expected, "Erreur (%d) sur le caract\xE8re %d de la ligne %d", c.code, c.pos,
                      c.line);
        // The whole text is compared, so a wrong position or line fails just as a wrong code does.
        EXPECT_EQ(LastBox(), expected);
    }
}

TEST_F(TxtFilterTest, RecognisersLookOnlyAtTheHeaderOrShape)
{
    struct Case {
        const char* entry;
        std::string body;
        int expected;
    };
    // A header counts only with its line end, CR or LF, and in capitals; what follows it is not
    // looked at. A point file is known by its shape alone, two lines of three fields each: letters
    // pass, while a second line of two fields or a single line does not.
    const Case cases[] = {
        {"Txt_Accept", "TEXTVMX1_PC\r\nanything", 1},
        {"Txt_Accept", "TEXTVMX1\r", 1},
        {"Txt_Accept", "TEXTVMX+\n", 1},
        {"Txt_Accept", "TEXTVMX1_PC", 0},
        {"Txt_Accept", "textvmx1\r\n", 0},
        {"Txt_Accept", std::string(300, 'A') + "\r\n", 0},
        {"Txt_Accept", "", 0},
        {"Txt_AcceptGeo", "a b c\nd\te f\n", 1},
        {"Txt_AcceptGeo", "1 2 3\n4 5\n", 0},
        {"Txt_AcceptGeo", "1 2 3\n", 0},
    };
    for (const Case& c : cases) {
        // At most twenty characters of the body go into the trace, which keeps the 300-letter case
        // readable.
        SCOPED_TRACE(std::string(c.entry).append(" ").append(c.body, 0, 20));
        EXPECT_EQ(Call(c.entry, Write("probe", c.body)), c.expected);
    }
    EXPECT_EQ(Call("Txt_Accept", (dir_ / "missing").string()), 0);
}

TEST_F(TxtFilterTest, PointFilesAddLooseNodesUntilTheFirstBadLine)
{
    struct Case {
        const char* name;
        const char* body;
        std::vector<float> xs;  // x of each node read
    };
    // Points read before the bad line are kept and those after it are not, so "9 9 9" never
    // arrives. A single TAB separates two numbers, two in a row do not. 1e39 exceeds the largest
    // float, about 3.4e38. A last line without its line end is not taken, even though its three
    // numbers are complete.
    const Case cases[] = {
        {"spaces and CR LF", "1  2 3\r\n4\t5 6\r\n", {1.0f, 4.0f}},
        {"two TABs stop the reading", "1 2 3\n7\t\t8 9\n4 5 6\n", {1.0f}},
        {"a line of two numbers ends it", "1 2 3\n4 5 6\n7 8\n9 9 9\n", {1.0f, 4.0f}},
        {"comma ends the number", "1,5 2 3\n", {1.0f}},
        {"exponents", "1e3 0 0\n", {1000.0f}},
        {"last line without line end", "1 2 3\n4 5 6", {1.0f}},
        {"a value no float holds ends it", "1 2 3\n1e39 0 0\n4 5 6\n", {1.0f}},
        {"not a number ends it", "1 2 3\n0 nan 0\n", {1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmptyDocument();
        // The result is 1 although most of these files stop at a bad line: one point read is
        // enough for success.
        EXPECT_EQ(Call("Txt_ReadGeo", Write("p.geo", c.body)), 1);
        ASSERT_EQ(pLayerCur->iNbNode, static_cast<int>(c.xs.size()));
        for (size_t i = 0; i < c.xs.size(); ++i)
            EXPECT_FLOAT_EQ(pLayerCur->pNode[i].x, c.xs[i]);
        // Points in this format have no links, so no segments may appear.
        EXPECT_EQ(pLayerCur->iNbVector, 0);
    }
}

// The program's names are Windows-1252 and the disk's UTF-8: the filter
// opened its files under the program's bytes and found none with an accent.
TEST_F(TxtFilterTest, FilesWithAccentedNamesAreWrittenAndRead)
{
    Node_Add(Layer_GetPtr(0), 1.0f, 2.0f, 3.0f, NODE_NONE, NODE_NONE, NODE_NONE, NODE_NONE, 0);
    const std::string text = dir_.string() + "/mod\xE8le \xE9t\xE9.txt";  // as the program names it
    ASSERT_EQ(Call("Txt_WritePC", text), 1);
    // The folder is listed with the disk's own bytes: E8 has become C3 A8 and E9 has become C3 A9.
    EXPECT_EQ(Names(), std::vector<std::string>{"mod\xC3\xA8le \xC3\xA9t\xC3\xA9.txt"});
    EXPECT_EQ(Call("Txt_Accept", text), 1);
    EmptyDocument();
    EXPECT_EQ(Call("Txt_Read", text), 1);
    EXPECT_EQ(Layer_GetPtr(0)->iNbNode, 1);

    // This file is created by the test under its UTF-8 name, so the filter has to find a file that
    // it did not write itself.
    Write("points \xC3\xBC.geo", "1 2 3\n4 5 6\n");
    // The same name as the program spells it, with the single byte FC where the disk has C3 BC.
    const std::string points = dir_.string() + "/points \xFC.geo";
    EXPECT_EQ(Call("Txt_AcceptGeo", points), 1);
    EmptyDocument();
    EXPECT_EQ(Call("Txt_ReadGeo", points), 1);
    EXPECT_EQ(pLayerCur->iNbNode, 2);
}

// A point file from which not one point can be read was taken as a success:
// an empty file, a folder, a file of another kind, a missing file.
TEST_F(TxtFilterTest, PointFileWithoutAPointIsRefusedNotReadAsAnEmptyModel)
{
    // The third file does hold a valid point, but on its second line; the reading ends at the "x"
    // before it, so nothing is read.
    for (const std::string& path :
         {Write("empty.geo", ""), dir_.string(), Write("other.geo", "x\n1 2 3\n"), (dir_ / "missing.geo").string()}) {
        SCOPED_TRACE(path);
        EmptyDocument();
        const int before = Headless_MessageBoxCount();
        EXPECT_EQ(Call("Txt_ReadGeo", path), 0);
        // A refusal must also leave the document as it was, without a node from a partial reading.
        EXPECT_EQ(pLayerCur->iNbNode, 0);
        ASSERT_EQ(Headless_MessageBoxCount(), before + 1);
        EXPECT_EQ(LastBox(), "Aucun filtre n'a r\xE9ussi \xE0 interpr\xE9ter ce fichier.");
    }
}

}  // namespace
