#pragma once
// The table generators' hold on glibc's iconv(3): a converter that takes a
// whole input or nothing, and the one way a generator gives up.

#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// Set by each generator: its name, for what it says when it gives up.
extern const char *const kGeneratorName;

[[noreturn]] inline void fail(const std::string &why) {
  std::fprintf(stderr, "%s: %s\n", kGeneratorName, why.c_str());
  std::exit(1);
}

class Converter {
 public:
  Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) fail(std::string("iconv_open ") + from);
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter &) = delete;
  Converter &operator=(const Converter &) = delete;

  // The whole input converted, or nothing when iconv rejects any of it.
  std::optional<std::vector<uint8_t>> convert(const std::vector<uint8_t> &in) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::vector<uint8_t> out(4 * in.size() + 16);
    char *src = reinterpret_cast<char *>(const_cast<uint8_t *>(in.data()));
    char *dst = reinterpret_cast<char *>(out.data());
    size_t srcLeft = in.size(), dstLeft = out.size();
    if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return std::nullopt;
    if (iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return std::nullopt;
    out.resize(out.size() - dstLeft);
    return out;
  }

 private:
  iconv_t cd_;
};
