// Costs of the platform services that run on the user-interface thread: atomic file replacement (with
// its two fsyncs), copies, GB18030 conversion, INI edits and opening a password-protected data file.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/encrypted_file.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/text.h"
#include "support/encrypted_file_writer.h"

namespace {

// A temporary folder for the run, removed with its files at exit.
struct BenchFolder {
  // Empty when mkdtemp fails; otherwise the created folder with its random suffix.
  std::string path;
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "diary-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it is given the string's own buffer, which is kept
    // only on success.
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~BenchFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing during static destruction.
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// Built on the first call and destroyed at program exit, so every benchmark shares one folder.
const std::string& Folder() {
  static BenchFolder folder;
  return folder.path;
}

platform::Bytes Payload(size_t size) {
  platform::Bytes b(size);
  // Byte i is the low 8 bits of i*131 + i/128. For example, i = 128 gives 16769, which is stored
  // as 129.
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 131 + (i >> 7));
  return b;
}

void BM_WriteWholeFile(benchmark::State& state) {
  const auto bytes = Payload(static_cast<size_t>(state.range(0)));
  const std::string path = Folder() + "/write.bin";
  // Every iteration writes the same path, so each one replaces the file the previous one left.
  for (auto _ : state) benchmark::DoNotOptimize(platform::WriteWholeFile(path, bytes));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_WriteWholeFile)->Arg(4 << 10)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_CopyFileTo(benchmark::State& state) {
  const std::string source = Folder() + "/source.bin", destination = Folder() + "/copy.bin";
  // The source is written once, before timing, so only the copy is timed.
  if (!platform::WriteWholeFile(source, Payload(static_cast<size_t>(state.range(0)))).ok()) state.SkipWithError("cannot write the source");
  for (auto _ : state) benchmark::DoNotOptimize(platform::CopyFileTo(source, destination));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CopyFileTo)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_Gb18030RoundTrip(benchmark::State& state) {
  std::string text;
  while (text.size() < 100000) text += "今天天气晴朗，心情不错。The diary keeps 日记 😀 entries.\r\n";
  for (auto _ : state) benchmark::DoNotOptimize(platform::ToText(platform::ToBytes(text)));
  // Throughput counts the UTF-8 input bytes, not the converted ones.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Gb18030RoundTrip)->Unit(benchmark::kMicrosecond);

void BM_WriteIniItem(benchmark::State& state) {
  const std::string path = Folder() + "/Skin.ini";
  if (!platform::WriteWholeFile(path, platform::ToBytes("[history]\r\n1=33023\r\n2=/x/y.jpg\r\n3=缩放\r\n")).ok())
    state.SkipWithError("cannot write Skin.ini");
  int i = 0;
  // i++ gives key 1 a new value on each write, so every iteration really changes the file.
  for (auto _ : state) benchmark::DoNotOptimize(platform::WriteIniItem(path, "history", "1", std::to_string(i++)));
}
BENCHMARK(BM_WriteIniItem)->Unit(benchmark::kMillisecond);

void BM_OpenEncryptedFile(benchmark::State& state) {
  // At the cost the format recommends (scrypt N = 2^15, r = 8), with a 1 MiB payload.
  const std::string path = Folder() + "/rj.数据";
  testsupport::SealOptions options;
  options.log2N = 15;
  // The file is written once before timing. Each iteration builds a new reader and opens the file
  // again with the same password.
  testsupport::WriteEncryptedFile(path, "k7061Q29048.3", {testsupport::SealedValue::Block(Payload(1 << 20))}, options);
  for (auto _ : state) {
    platform::EncryptedFileReader reader;
    if (!reader.Open(path, "k7061Q29048.3").ok()) state.SkipWithError("open failed");
  }
}
BENCHMARK(BM_OpenEncryptedFile)->Unit(benchmark::kMillisecond);

}  // namespace
