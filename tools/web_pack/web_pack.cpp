// snowcard_web_pack: makes a card page small. emcc writes the page with its program (the
// WebAssembly, in base64 in a data URI) inside the script it puts in place of the shell's
// {{{ SCRIPT }}}. This tool takes that script out, takes the program out of it, and carries both
// gzip-compressed in base64 in its place, with a loader that inflates them with the browser's
// DecompressionStream, hands the program to the script as Module.wasmBinary and runs the script
// (or, where the page's Module has snowcardRun, hands both to it: the maker runs them in workers).
// A browser without DecompressionStream gets one line on the page saying so.
//   snowcard_web_pack <page.html as emcc wrote it> <page.html to write>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/card_slot.h"
#include "assets/embed/files.h"

namespace {

constexpr std::string_view script_start = "<script>\nvar Module=typeof Module";
constexpr std::string_view script_end = "</script>";
constexpr std::string_view program_uri = "\"data:application/octet-stream;base64,";


// The bytes as a gzip member, compressed as far as zlib goes.
std::optional<std::vector<std::uint8_t>> gzip(std::string_view bytes) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
  std::vector<std::uint8_t> out(deflateBound(&z, bytes.size()) + 32);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int r = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (r != Z_STREAM_END) return std::nullopt;
  return out;
}

std::string as_text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

// The loader: inflates the program and the script, then runs the script with the program given.
constexpr std::string_view loader = R"(<script>
(function () {
  var message = document.getElementById('message');
  function say(line) {
    if (window.snowcardPage && snowcardPage.say) snowcardPage.say(line);  // the card's page: its prompt gives way
    else if (message && !message.textContent) message.textContent = line;
  }
  if (typeof DecompressionStream !== 'function' || typeof Response !== 'function' || !window.Blob) {
    say('This card needs a newer browser: this one cannot unpack it.');
    return;
  }
  function inflate(id) {
    var text = atob(document.getElementById(id).textContent);
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
  }
  Promise.all([inflate('snowcard-program'), inflate('snowcard-script')]).then(function (parts) {
    var script = new TextDecoder().decode(parts[1]);
    if (typeof Module.snowcardRun === 'function') return Module.snowcardRun(parts[0], script);
    Module.wasmBinary = parts[0];
    (0, eval)(script);
  }, function () { say('This card could not be unpacked in this browser.'); });
})();
</script>)";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: snowcard_web_pack <page.html from emcc> <page.html>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string page(std::istreambuf_iterator<char>(in), {});
  if (!in.good() && !in.eof()) {
    std::fprintf(stderr, "web_pack: %s: cannot be read\n", argv[1]);
    return 1;
  }
  const std::size_t start = page.find(script_start);
  const std::size_t end = start == std::string::npos ? start : page.find(script_end, start);
  if (end == std::string::npos) {
    std::fprintf(stderr, "web_pack: %s: no program script written by emcc (already packed?)\n", argv[1]);
    return 1;
  }
  std::string script = page.substr(start + 9, end - start - 9);  // between "<script>\n" and "</script>"
  // The program's URI; the script also names the URI's prefix alone.
  std::size_t digits = 0;
  std::size_t quote = 0;
  for (std::size_t uri = script.find(program_uri); uri != std::string::npos && quote == digits;
       uri = script.find(program_uri, uri + 1)) {
    digits = uri + program_uri.size();
    quote = script.find('"', digits);
  }
  if (quote == std::string::npos || quote == digits) {
    std::fprintf(stderr, "web_pack: %s: the script holds no program in a data URI\n", argv[1]);
    return 1;
  }
  std::vector<std::uint8_t> program;
  std::string refused;
  if (!card_slot_from_text(std::string_view(script).substr(digits, quote - digits), program, refused)) {
    std::fprintf(stderr, "web_pack: %s: the program's data URI is not base64: %s\n", argv[1], refused.c_str());
    return 1;
  }
  // The script keeps an empty data URI in the program's place: Module.wasmBinary stands for it.
  script.erase(digits, quote - digits);
  const auto packed_program = gzip(as_text(program));
  const auto packed_script = gzip(script);
  if (!packed_program || !packed_script) {
    std::fprintf(stderr, "web_pack: zlib could not compress the page\n");
    return 1;
  }
  std::string out = page.substr(0, start);
  out += "<script type=\"application/octet-stream\" id=\"snowcard-program\">" + card_slot_text(*packed_program) + "</script>\n";
  out += "<script type=\"application/octet-stream\" id=\"snowcard-script\">" + card_slot_text(*packed_script) + "</script>\n";
  out += loader;
  out += page.substr(end + script_end.size());
  if (const auto why = write_file_whole(argv[2], out)) {
    std::fprintf(stderr, "web_pack: %s\n", why->c_str());
    return 1;
  }
  std::printf("web_pack: %s: %zu bytes (program %zu bytes, %zu packed)\n", argv[2], out.size(), program.size(),
              packed_program->size());
  return 0;
}
