// Throughput of the toolkit's and the report's hot operations on large texts, in bytes per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "report/embed_picture.h"
#include "report/expand_table.h"
#include "report/hex_text.h"
#include "report/rules/rtf_lexer.h"
#include "toolkit/fields.h"

namespace {

constexpr int64_t kMiB = 1024 * 1024;

// RTF-like filler without "#", so a marker search has to look at every byte.
std::string Filler(int64_t size) {
  const std::string piece = "{\\rtlch\\f0 \\fs20 Lorem ipsum dolor sit amet}\\par ";
  std::string text;
  text.reserve(static_cast<size_t>(size));
  while (static_cast<int64_t>(text.size()) < size) text += piece;
  text.resize(static_cast<size_t>(size));
  return text;
}

// A marker every `spacing` bytes of filler.
std::string WithMarkers(int64_t size, int64_t spacing, const std::string& marker) {
  std::string text = Filler(size);
  for (int64_t at = spacing - 1; at + static_cast<int64_t>(marker.size()) <= size; at += spacing) {
    text.replace(static_cast<size_t>(at), marker.size(), marker);
  }
  return text;
}

void FindTextForward(benchmark::State& state) {
  const std::string text = Filler(state.range(0) * kMiB) + "#NAME#";
  for (auto _ : state) benchmark::DoNotOptimize(toolkit::FindText(1, text, "#NAME#"));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(FindTextForward)->Arg(16);

// The table's start marker at the very start, searched for from the end as the region's start is.
void FindTextBackward(benchmark::State& state) {
  const std::string text = "#TABLEItems#" + Filler(state.range(0) * kMiB);
  for (auto _ : state) benchmark::DoNotOptimize(toolkit::FindText(-7, text, "#TABLEItems#"));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(FindTextBackward)->Arg(16);

// Arg 1 is the spacing of the markers: 64 KiB apart is sparse, 16 bytes apart dense.
void ReplaceAll(benchmark::State& state) {
  const std::string text = WithMarkers(state.range(0) * kMiB, state.range(1), "#NAME#");
  for (auto _ : state) benchmark::DoNotOptimize(toolkit::ReplaceAll(text, "#NAME#", "John Smith"));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(ReplaceAll)->Args({16, 64 * 1024})->Args({16, 16});

// A field line's work on a large template: the text changed where it stands, growing on one
// call and shrinking back on the next, as the markers are filled and put back.
void ReplaceAllInPlace(benchmark::State& state) {
  std::string text = WithMarkers(state.range(0) * kMiB, state.range(1), "#NAME#");
  for (auto _ : state) {
    benchmark::DoNotOptimize(toolkit::ReplaceAllInPlace(text, "#NAME#", "John Smith"));
    benchmark::DoNotOptimize(toolkit::ReplaceAllInPlace(text, "John Smith", "#NAME#"));
  }
  state.SetBytesProcessed(2 * state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(ReplaceAllInPlace)->Args({16, 64 * 1024})->Args({16, 16});

void RemoveAllDense(benchmark::State& state) {
  const std::string text = Filler(state.range(0) * kMiB);
  for (auto _ : state) benchmark::DoNotOptimize(toolkit::RemoveAll(text, "\\par"));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(RemoveAllDense)->Arg(16);

// A data text of field lines cut at "\r\n", then one line's value list in the default mode.
void ParseAllLines(benchmark::State& state) {
  std::string data;
  for (int64_t i = 0; static_cast<int64_t>(data.size()) < state.range(0) * kMiB; ++i) {
    data += "ITEM" + std::to_string(i) + ":Bolt M" + std::to_string(i % 20) + ", \"10,5\", pcs\r\n";
  }
  for (auto _ : state) benchmark::DoNotOptimize(toolkit::ParseAll(data, "\r\n"));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(ParseAllLines)->Arg(20);

void ParseAllValues(benchmark::State& state) {
  std::string value;
  while (static_cast<int64_t>(value.size()) < state.range(0) * kMiB) value += " item , \"quoted, with comma\" ,";
  for (auto _ : state) benchmark::DoNotOptimize(toolkit::ParseAll(value));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(value.size()));
}
BENCHMARK(ParseAllValues)->Arg(16);

// Counting a report's open groups, the writer's last pass over every byte: rows of dense
// control words (Arg 0), picture hex digits (Arg 1) and paragraphs of plain words (Arg 2).
void GroupBalance(benchmark::State& state) {
  const std::string row =
      "\\trowd \\irow0\\irowband0\\lastrow \\ltrrow\\trgaph108\\trleft0\\trbrdrt\\brdrs\\brdrw10 \\cellx2000"
      "{\\rtlch\\f0 Part 000117\\cell}{\\rtlch\\f0 117\\cell}{\\rtlch\\f0 pcs\\cell}\\row \r\n";
  const std::string hex = "89504E470D0A1A0A0000000D4948445200000001000000010802000000907753DE";
  const std::string& piece = state.range(0) == 0 ? row : hex;
  std::string text = "{\\rtf1 ";
  if (state.range(0) == 2) {
    text += Filler(64 * kMiB);
  } else {
    while (text.size() < static_cast<size_t>(64 * kMiB)) text += piece;
  }
  for (auto _ : state) benchmark::DoNotOptimize(report::GroupBalance(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(GroupBalance)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// A table of Arg rows of three items filled in memory, as bench/run's W3 fills it; bytes of
// the rows text made.
void ExpandTableRows(benchmark::State& state) {
  const std::string templ =
      "{\\rtf1 {\\rtlch\\f0 \\fs20 Parts list}\\par\r\n{\\rtlch\\f0 \\fs20 #TABLERows#}\\par \\trowd \\lastrow "
      "\\ltrrow\\cellx2000{\\rtlch\\f0 #ROW1#\\cell}{\\rtlch\\f0 #ROW2#\\cell}{\\rtlch\\f0 #ROW3#\\cell}\\row "
      "{\\rtlch\\f0 \\fs20 #RowsTABLE#}\\par}";
  std::vector<std::string> lines;
  for (int64_t i = 0; i < state.range(0); ++i) {
    lines.push_back("ROW:Part " + std::to_string(100000 + i) + "," + std::to_string(i % 1000) + ",pcs");
  }
  const std::vector<std::string_view> rows(lines.begin(), lines.end());
  int64_t bytes = 0;
  for (auto _ : state) {
    const std::string report = report::ExpandTable(templ, "Rows", rows);
    bytes += static_cast<int64_t>(report.size());
    benchmark::DoNotOptimize(report.data());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(ExpandTableRows)->Arg(200000)->Unit(benchmark::kMillisecond);

// Picture bytes turned into hex alone, into a buffer already written once, so that neither
// reading a file nor the system's first touch of fresh memory is counted; bytes of input.
void HexConversion(benchmark::State& state) {
  std::string bytes(static_cast<size_t>(state.range(0) * kMiB), '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  std::string hex(2 * bytes.size(), '0');
  for (auto _ : state) {
    report::WriteHex(bytes, hex.data());
    benchmark::DoNotOptimize(hex.data());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * kMiB);
}
BENCHMARK(HexConversion)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);

// The picture's bytes read and turned into hex; the bytes counted are the file's.
void ReadFileAsHex(benchmark::State& state) {
  const std::string path = "/tmp/vorrel-bench-" + std::to_string(state.range(0)) + ".bin";
  {
    std::string bytes(static_cast<size_t>(state.range(0) * kMiB), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  for (auto _ : state) benchmark::DoNotOptimize(report::ReadFileAsHex(path));
  state.SetBytesProcessed(state.iterations() * state.range(0) * kMiB);
  std::remove(path.c_str());
}
BENCHMARK(ReadFileAsHex)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
