// The parse engine's source over a stream buffer: what the stream holds ready (at most 64 KiB),
// else one character, waiting for it as a plain read does.
// This file is embedded as text in generated C++ parsers: it depends on the standard library only.
#pragma once

#include <streambuf>
#include <string>

inline bool engine_stream_more(void* context, std::string& buffer) {
  std::streambuf* const in = static_cast<std::streambuf*>(context);
  const std::streamsize ready = in->in_avail();
  if (ready > 0) {
    const std::size_t before = buffer.size();
    const std::streamsize want = ready < (std::streamsize{1} << 16) ? ready : (std::streamsize{1} << 16);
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
