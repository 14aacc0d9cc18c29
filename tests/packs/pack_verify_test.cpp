// The record each install and import leaves, the check of the listed packs against the archive
// and the record, and the notice of a publisher's file that changed: real zips in a temporary
// game folder, downloads from a loopback server, the records in a state folder of the test's own.
#include "packs/pack_verify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "game/mount_list.h"
#include "packs/installed_packs.h"
#include "packs/pack_files.h"
#include "packs/pack_install.h"
#include "packs/pack_records.h"
#include "platform/files.h"
#include "platform/zip_check.h"
#include "tests/support/log_folder.h"
#include "tests/support/loopback_server.h"
#include "tests/support/program_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_archive.h"
#include "text/marker_text.h"
#include "text/sha256.h"

namespace talvane {
namespace {
namespace fs = std::filesystem;
using testing::SamplePack;

// Opens with truncation so that a shorter case written to a path reused from a longer one leaves
// none of the earlier bytes behind.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Every case is written over the same pack.zip and checked. An empty fault means the archive must
// pass; otherwise it must fail, and its reason must contain the fault text.
TEST(ZipCheck, AWholeArchivePassesAndEachKindOfDamageIsNamed) {
  TempFolder folder;
  const testing::ZipArchive pack = SamplePack();
  struct Case {
    const char* what;
    std::string bytes;
    std::string fault;  // empty: whole
  };
  // The two damaged copies each change one byte inside an entry's data. The first is 1000 bytes
  // into the first entry, which is stored; the second is 40 bytes into the second entry, which is
  // deflated. The change must be caught by the entry's own check and not by the archive's layout.
  std::string storedFlipped = pack.bytes, deflatedFlipped = pack.bytes;
  storedFlipped[pack.dataOffsets[0] + 1000] ^= 0x40;
  deflatedFlipped[pack.dataOffsets[1] + 40] ^= 0x01;
  std::string lyingSize = pack.bytes;
  // Dropping the last 200 bytes, or everything past 500 bytes into the first entry, removes the
  // archive's directory, so both cases fail naming it. Sixty thousand bytes of 'z' carry no end
  // record at all, and the two bytes "PK" are shorter than any archive.
  const std::vector<Case> cases = {
      {"whole", pack.bytes, ""},
      {"empty archive", testing::MakeZipArchive({}).bytes, ""},
      {"cut short", pack.bytes.substr(0, pack.bytes.size() - 200), "directory"},
      {"cut in its first entry", pack.bytes.substr(0, pack.dataOffsets[0] + 500), "directory"},
      {"a stored entry's byte flipped", storedFlipped, "entry \"data/noise.bin\": its CRC-32 is"},
      {"a deflated entry's byte flipped", deflatedFlipped, "entry \"data/rows.txt\""},
      {"no zip at all", std::string(60000, 'z'), "not at the end of the file"},
      {"too short", "PK", "too short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = folder.host / "pack.zip";
    WriteBytes(file, c.bytes);
    const Status checked = CheckZipArchive(Path::FromHost(file));
    if (c.fault.empty()) {
      EXPECT_TRUE(checked) << checked.reason();
    } else {
      EXPECT_FALSE(checked);
      EXPECT_NE(checked.reason().find(c.fault), std::string::npos) << checked.reason();
    }
  }
  // A path with no file behind it fails as well; only its falseness is checked, not its reason.
  EXPECT_FALSE(CheckZipArchive(Path::FromHost(folder.host / "absent.zip")));
}

// Each test gets a game folder and a separate program folder ("elsewhere"), plus a loopback server
// that answers from whatever `served` holds when the request arrives.
struct VerifiedPacks : ::testing::Test {
  testing::LogFolder state;  // the records' folder is the log's
  TempFolder game, elsewhere;
  testing::LoopbackServer server;
  std::string served;  // what /pack.zip answers, in pieces
  // The answer goes out in chunks of this size. 7001 is not a multiple of 64, so chunk edges fall
  // inside the digest's blocks.
  size_t pieceSize = 7001;

  void SetUp() override {
    fs::create_directories(game.host / "Game" / "Logz");
    // The game's own list starts with one line of its own, CRLF-ended. Later checks expect that
    // line to stay first and the program's lines to follow it.
    WriteBytes(game.host / "Game" / "ClientZips.txt", "Game\\a.zip\r\n");
    // The pattern matches the path only. An address with a query such as ?mirror=2 reaches this
    // same route and gets the same bytes.
    server.routes().Get(R"(/(\w+)\.zip)", [this](const httplib::Request&, httplib::Response& response) {
      // The handler copies the body and the chunk size before returning. The provider runs after
      // that, so later changes to `served` cannot reach an answer already in flight.
      const std::string body = served;
      const size_t piece = pieceSize;
      // The offset is the count of bytes sent so far. For a 15000-byte body the provider writes
      // 7001, 7001 and 998 bytes, then signals done once the offset reaches 15000.
      response.set_chunked_content_provider("application/zip", [body, piece](size_t offset, httplib::DataSink& sink) {
        if (offset >= body.size()) {
          sink.done();
          return true;
        }
        return sink.write(body.data() + offset, std::min(piece, body.size() - offset));
      });
    });
    server.Start();
  }

  fs::path Logz(const std::string& name) const { return game.host / "Game" / "Logz" / name; }

  // The pack kind is looked up from the file name and dereferenced without a check, so every name
  // given here must belong to a known kind. Imported names go through Import instead. The pack
  // lands in the game's mod folder, and the program folder is `elsewhere`.
  InstallResult Install(const std::string& fileName, const std::string& address) {
    DownloadJob job;
    job.packUrl = address;
    job.gameRootAtClick = game.program;
    job.fileName = fileName;
    job.kindPrefix = std::string(PackKindOfFileName(fileName)->filePrefix);
    job.targetPath = ModFolderPath(game.program) / fileName;
    HeroTable heroes;  // no hero is put back: the job names none
    return RunInstall(job, heroes, elsewhere.program, {});
  }

  // The file is first written outside the game folder, then imported from there. The ASSERT ends
  // only this helper, so callers go on after a failure.
  void Import(const std::string& name, const std::string& bytes) {
    WriteBytes(elsewhere.host / name, bytes);
    ASSERT_TRUE(ImportPackFile(Path::FromHost(elsewhere.host / name), game.program));
  }

  // Verdicts are keyed by pack file name. If verification fails, the failure is recorded and the
  // map comes back empty, so a later lookup with [] yields a default verdict.
  std::map<std::string, PackVerdict> Verdicts() {
    const Result<std::vector<PackVerdict>> verdicts = VerifyInstalledPacks(game.program);
    EXPECT_TRUE(verdicts) << verdicts.reason();
    std::map<std::string, PackVerdict> byName;
    for (const PackVerdict& v : verdicts.value_or(std::vector<PackVerdict>{})) byName[v.pack.fileName] = v;
    return byName;
  }
};

// The record must hold exactly what came over the wire: its byte count, the SHA-256 of those
// bytes, and the address they came from.
TEST_F(VerifiedPacks, AStreamedDownloadIsRecordedWithTheSizeAndDigestOfWhatArrived) {
  // Megabytes in uneven pieces: the digest is summed across every boundary the transfer makes.
  const testing::ZipArchive pack = SamplePack(7, 3 << 20);
  served = pack.bytes;
  const InstallResult result = Install("ditu3.zip", server.url("/ditu3.zip"));
  ASSERT_EQ(result.outcome, InstallOutcome::Installed) << result.reason;
  EXPECT_FALSE(result.publisherFileChanged);

  const Result<std::optional<PackRecord>> record = FindPackRecord(game.program, "ditu3.zip");
  ASSERT_TRUE(record) << record.reason();
  ASSERT_TRUE(record->has_value());
  EXPECT_EQ(**record, (PackRecord{static_cast<std::int64_t>(pack.bytes.size()), Sha256Hex(pack.bytes),
                                  server.url("/ditu3.zip")}));
  EXPECT_EQ(Verdicts()["ditu3.zip"].state, PackState::Ok);
  // Another game folder holds no record of the same file name.
  TempFolder other;
  // The lookup is dereferenced directly. A fresh folder is expected to answer successfully, with
  // no record.
  EXPECT_FALSE(FindPackRecord(other.program, "ditu3.zip")->has_value());
}

TEST_F(VerifiedPacks, EachListedPackIsToldForWhatItIs) {
  const testing::ZipArchive whole = SamplePack(1), other = SamplePack(2);
  // Downloaded (one kind each: a kind has one line), or imported, and then damaged or replaced one
  // way each; put there by hand.
  struct Case {
    std::string file;
    enum { Download, Import, ByHand } how;
    std::function<void(const fs::path&)> after;  // what happens to the file once it is in place
    PackState state;
    std::string why;  // a part of the reason
  };
  // Flipping one bit 17 bytes into the first entry keeps the archive's size and layout but breaks
  // that entry's CRC-32. That makes it Broken rather than Changed.
  const auto flipped = [&](const fs::path& f) {
    std::string bytes = whole.bytes;
    bytes[whole.dataOffsets[0] + 17] ^= 0x08;
    WriteBytes(f, bytes);
  };
  // A whole archive with other bytes is Changed by its digest; a larger one is Changed by its byte
  // count. A deleted file is Missing, and a file with no record is NotRecorded. An empty `why`
  // matches any reason, since find("") is 0.
  const std::vector<Case> cases = {
      {"ditu1.zip", Case::Download, nullptr, PackState::Ok, ""},
      {"jiemain1.zip", Case::Download,
       [&](const fs::path& f) { WriteBytes(f, whole.bytes.substr(0, whole.bytes.size() - 30)); }, PackState::Broken,
       "cut short"},
      {"yan1.zip", Case::Download, flipped, PackState::Broken, "CRC-32"},
      {"qita1.zip", Case::Download, [&](const fs::path& f) { WriteBytes(f, other.bytes); }, PackState::Changed,
       "SHA-256"},
      {"he2.zip", Case::Download, [](const fs::path& f) { fs::remove(f); }, PackState::Missing, ""},
      {"my pack.zip", Case::Import, nullptr, PackState::Ok, ""},
      {"mine.zip", Case::Import, [&](const fs::path& f) { WriteBytes(f, "PK\x03\x04 not a zip"); }, PackState::Broken,
       ""},
      {"bigger.zip", Case::Import, [&](const fs::path& f) { WriteBytes(f, SamplePack(1, 90000).bytes); },
       PackState::Changed, "bytes"},
      {"he7.zip", Case::ByHand, nullptr, PackState::NotRecorded, ""},
  };
  served = whole.bytes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.how == Case::Download) {
      // Dropping the four characters ".zip" and adding them back gives "/ditu1.zip" and the like.
      // Every download is served whole.bytes.
      ASSERT_EQ(Install(c.file, server.url("/" + c.file.substr(0, c.file.size() - 4) + ".zip")).outcome,
                InstallOutcome::Installed);
    } else if (c.how == Case::Import) {
      Import(c.file, whole.bytes);
    } else {
      // Written into Logz with a line added directly, this pack is listed but was never installed
      // or imported, so it has no record.
      WriteBytes(Logz(c.file), whole.bytes);
      ASSERT_TRUE(AddModLine(c.file, "Logz\\" + c.file, game.program));
    }
    // The damage goes to the pack's place in Logz, where installs and imports are expected to have
    // put it.
    if (c.after) c.after(Logz(c.file));
  }
  std::map<std::string, PackVerdict> verdicts = Verdicts();
  // There are exactly as many verdicts as cases, so the game's own line Game\a.zip gets no
  // verdict.
  ASSERT_EQ(verdicts.size(), cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // State words are compared instead of enum values, so a failure prints readable text.
    EXPECT_EQ(PackStateWord(verdicts[c.file].state), PackStateWord(c.state)) << verdicts[c.file].why;
    EXPECT_NE(verdicts[c.file].why.find(c.why), std::string::npos) << verdicts[c.file].why;
  }

  // talvane-cli reads the same records: one line per pack, exit 1 while one is broken, changed or missing.
  const testing::ProgramResult run = testing::RunProgramWithErrors(
      {TALVANE_CLI, "packs", "verify", "--game-root", game.host.string(), "--program-dir", elsewhere.host.string()});
  // Exit code 1 comes from the Broken, Changed and Missing packs among the cases.
  EXPECT_EQ(run.exitCode, 1) << run.err;
  // Output lines are tab-separated. BROKEN and CHANGED are followed by " (" and a reason; OK,
  // MISSING and NOT RECORDED end the line.
  for (const char* line : {"ditu1.zip\tOK\n", "yan1.zip\tBROKEN (", "qita1.zip\tCHANGED (", "he2.zip\tMISSING\n",
                           "my pack.zip\tOK\n", "he7.zip\tNOT RECORDED\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << " in\n" << run.out;
  }
  const testing::ProgramResult installed = testing::RunProgramWithErrors(
      {TALVANE_CLI, "packs", "installed", "--game-root", game.host.string(), "--program-dir", elsewhere.host.string()});
  EXPECT_NE(installed.out.find("wards\tyan1.zip\tlisted, broken ("), std::string::npos) << installed.out;
  EXPECT_NE(installed.out.find("maps\tditu1.zip\tlisted\n"), std::string::npos) << installed.out;

  // Removed through the program, a pack takes its record along; what is left passes.
  for (const char* gone : {"jiemain1.zip", "yan1.zip", "qita1.zip", "he2.zip", "mine.zip", "bigger.zip"}) {
    ASSERT_TRUE(RemoveInstalledPack(game.program, gone));
    EXPECT_FALSE(FindPackRecord(game.program, gone)->has_value()) << gone;
  }
  const testing::ProgramResult json =
      testing::RunProgramWithErrors({TALVANE_CLI, "packs", "verify", "--json", "--game-root", game.host.string(),
                                     "--program-dir", elsewhere.host.string()});
  EXPECT_EQ(json.exitCode, 0) << json.out << json.err;
  EXPECT_NE(json.out.find(R"("ok": true)"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find(R"("state": "NOT RECORDED")"), std::string::npos) << json.out;
}

// Reinstalls are compared with what the same address gave last time. The third case brings new
// bytes and is reported as changed. The fourth repeats those bytes and is not. The fifth differs
// only by a query, counts as a new address, and is not reported either.
TEST_F(VerifiedPacks, APublishersFileThatChangesUnderTheSameRecordIsToldNotRefused) {
  const testing::ZipArchive first = SamplePack(1), second = SamplePack(2);
  const std::string address = server.url("/ditu4.zip");
  struct Case {
    const char* what;
    const std::string* bytes;
    std::string address;
    bool changed;
  };
  const Case cases[] = {
      {"first install", &first.bytes, address, false},
      {"the same bytes again", &first.bytes, address, false},
      {"other bytes at the same address", &second.bytes, address, true},
      {"those bytes again", &second.bytes, address, false},
      {"other bytes at another address", &first.bytes, server.url("/ditu4.zip?mirror=2"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    served = *c.bytes;
    // Removed in between as the player would: the pack's record goes, what its address gave stays.
    if (fs::exists(Logz("ditu4.zip"))) {
      // The pack is removed before each reinstall. Its record goes, but the earlier digest kept
      // for its address must still be there for the comparison.
      ASSERT_TRUE(RemoveInstalledPack(game.program, "ditu4.zip"));
    }
    const InstallResult result = Install("ditu4.zip", c.address);
    ASSERT_EQ(result.outcome, InstallOutcome::Installed) << result.reason;
    EXPECT_EQ(result.publisherFileChanged, c.changed);
    // After each install the list holds the game's line and exactly one line for the pack;
    // reinstalling never adds a second.
    EXPECT_EQ(ReadFileBytes(MountListPath(game.program)), "Game\\a.zip\r\nLogz\\ditu4.zip\r\n");
  }
  // The notice must name the pack, the changed-file marker, and the old and new digests on one log
  // line.
  EXPECT_TRUE(state.HasLineWith(
      {"ditu4.zip", std::string(kPublisherFileChanged), Sha256Hex(first.bytes), Sha256Hex(second.bytes)}));
}

TEST(Sha256Sum, GivesTheStandardDigestsWhateverThePieces) {
  struct Case {
    std::string bytes, digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    EXPECT_EQ(Sha256Hex(c.bytes), c.digest);
    // The piece sizes sit around the 64-byte block. 55 bytes is the most a final block can hold
    // beside the padding byte and the 8-byte length. Empty input adds nothing and must still give
    // the digest of no bytes.
    for (const size_t piece : {1u, 55u, 63u, 64u, 65u, 10240u}) {
      Sha256 sum;
      // substr clips the last piece to whatever remains.
      for (size_t at = 0; at < c.bytes.size(); at += piece) sum.Add(std::string_view(c.bytes).substr(at, piece));
      EXPECT_EQ(sum.HexDigest(), c.digest) << "pieces of " << piece;
    }
  }
}

}  // namespace
}  // namespace talvane
