// The parse engine's source over a stream buffer: what the stream holds ready (at most 1 MiB),
// else one character, waiting for it as a plain read does.
// This file is embedded as text in generated C++ parsers: it depends on the standard library only.
#pragma once

#include <ios>
#include <streambuf>
#include <string>

inline bool engine_stream_more(void* context, std::string& buffer) {
  std::streambuf* const in = static_cast<std::streambuf*>(context);
  const std::streamsize ready = in->in_avail();
  if (ready > 0) {
    const std::size_t before = buffer.size();
    const std::streamsize most = std::streamsize{1} << 20;
    const std::streamsize want = ready < most ? ready : most;
    // Room for the rest of a stream that knows its size (a file, a string), so that the buffer
    // is not copied as it grows.
    if (buffer.capacity() - before < static_cast<std::size_t>(want)) {
      const std::streampos here = in->pubseekoff(0, std::ios::cur, std::ios::in);
      if (here != std::streampos(-1)) {
        const std::streampos end = in->pubseekoff(0, std::ios::end, std::ios::in);
        in->pubseekpos(here, std::ios::in);
        if (end != std::streampos(-1) && end > here) {
          const auto rest = static_cast<unsigned long long>(end - here);
          if (rest < buffer.max_size() - before) buffer.reserve(before + static_cast<std::size_t>(rest));
        }
      }
    }
    buffer.resize(before + static_cast<std::size_t>(want));
    const std::streamsize got = in->sgetn(&buffer[before], want);
    buffer.resize(before + static_cast<std::size_t>(got > 0 ? got : 0));
    if (got > 0) return true;
  }
  const int one = in->sbumpc();
  if (one == std::char_traits<char>::eof()) return false;
  buffer.push_back(std::char_traits<char>::to_char_type(one));
  return true;
}
