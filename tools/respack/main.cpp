// respack: converts between plain files and the game's own encodings, with the game's own code, so the
// package and the test fixtures are made exactly as the game reads them, and can be looked into.
//
//   respack encode     <in> <out>   plain text -> chained encoding (".xson" documents, ".xua" scripts)
//   respack decode     <in> <out>   chained encoding -> plain text
//   respack compress   <in> <out>   plain text -> compressed encoding (".res" level files)
//   respack decompress <in> <out>   compressed encoding (".res", ".sav") -> plain text
//   respack save       <in> <out> [--device CODE]   JSON object -> save file stamped with the device code
//   respack load       <in> <out> [--device CODE]   save file -> JSON, refused unless the code matches
//   respack tag        <in> <out>   plain text -> text tag file (0x00, text, 0x00, 0x0A)
//   respack untag      <in> <out>   text tag file -> plain text
//
// "-" reads standard input or writes standard output. Output named ".xson", ".res" or ".sav" must be
// JSON; the input is checked before anything is written. The device code defaults to the one a device
// without a host code uses. Exit status: 0 done, 1 bad input, 2 bad usage.
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/SaveFileFormat.h"
#include "core/SecretCodec.h"
#include "engine/base/JsonReader.h"
#include "engine/platform/Files.h"
#include "platform/SystemManager.h"

namespace {

constexpr int kDone = 0;
constexpr int kBadInput = 1;
constexpr int kBadUsage = 2;

bool readInput(const std::string& name, std::string& out) {
    if (name == "-") {
        out.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
        return !std::cin.bad();
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool writeOutput(const std::string& name, const void* data, std::size_t size) {
    if (name == "-") {
        std::cout.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        return static_cast<bool>(std::cout.flush());
    }
    // Written the way the game writes its files: a temporary beside the output, renamed over it, so a
    // kill never leaves a cut-off output (or a lost old one) behind.
    const std::filesystem::path full = std::filesystem::absolute(name).lexically_normal();
    brisk::Files::shared().addOutputRoot(full.parent_path().string() + "/");
    return brisk::Files::shared().writeBytes(full.string(), data, size);
}

bool writeOutput(const std::string& name, const std::string& text) { return writeOutput(name, text.data(), text.size()); }

bool writeOutput(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    return writeOutput(name, bytes.data(), bytes.size());
}

bool endsWith(const std::string& text, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

bool checkJson(const std::string& text, const std::string& inputName, bool wantObject) {
    rapidjson::Document document;
    std::string reason;
    if (!brisk::JsonReader::parse(document, text, &reason)) {
        std::fprintf(stderr, "respack: %s is not JSON: %s\n", inputName.c_str(), reason.c_str());
        return false;
    }
    if (wantObject && !document.IsObject()) {
        std::fprintf(stderr, "respack: %s: the root must be a JSON object\n", inputName.c_str());
        return false;
    }
    return true;
}

bool mustBeJson(const std::string& output) {
    return endsWith(output, ".xson") || endsWith(output, ".res") || endsWith(output, ".sav");
}

int fail(const char* what, const std::string& name) {
    std::fprintf(stderr, "respack: %s %s\n", what, name.c_str());
    return kBadInput;
}

int usage() {
    std::fprintf(stderr,
                 "usage: respack encode|decode|compress|decompress|tag|untag <in> <out>\n"
                 "       respack save|load <in> <out> [--device CODE]\n");
    return kBadUsage;
}

int run(const std::string& command, const std::string& input, const std::string& output, const std::string& device) {
    static const char* const kCommands[] = {"encode", "decode", "compress", "decompress", "save", "load", "tag", "untag"};
    if (std::find(std::begin(kCommands), std::end(kCommands), command) == std::end(kCommands)) return usage();
    std::string in;
    if (!readInput(input, in)) return fail("cannot read", input);

    if (command == "encode") {
        if (mustBeJson(output) && !checkJson(in, input, false)) return kBadInput;
        std::vector<std::uint8_t> bytes;
        SecretCodec::encodeChained(in, static_cast<unsigned char>(std::random_device{}() & 0xFFu), bytes);
        return writeOutput(output, bytes) ? kDone : fail("cannot write", output);
    }
    if (command == "decode") {
        std::string text;
        SecretCodec::decodeChained(reinterpret_cast<const std::uint8_t*>(in.data()), in.size(), text);
        return writeOutput(output, text) ? kDone : fail("cannot write", output);
    }
    if (command == "compress") {
        if (mustBeJson(output) && !checkJson(in, input, false)) return kBadInput;
        std::vector<std::uint8_t> bytes;
        if (!SecretCodec::compress(in, bytes)) return fail("cannot compress", input);
        return writeOutput(output, bytes) ? kDone : fail("cannot write", output);
    }
    if (command == "decompress") {
        std::string text;
        if (!SecretCodec::decompress(reinterpret_cast<const std::uint8_t*>(in.data()), in.size(), text))
            return fail("damaged or not a compressed file:", input);
        return writeOutput(output, text) ? kDone : fail("cannot write", output);
    }
    if (command == "save") {
        if (!checkJson(in, input, true)) return kBadInput;
        rapidjson::Document document;
        if (!brisk::JsonReader::parse(document, in)) return fail("not JSON:", input);
        std::vector<std::uint8_t> bytes;
        if (!SaveFileFormat::encode(document, device, bytes)) return fail("cannot encode", input);
        return writeOutput(output, bytes) ? kDone : fail("cannot write", output);
    }
    if (command == "load") {
        rapidjson::Document document;
        if (!SaveFileFormat::decode(reinterpret_cast<const std::uint8_t*>(in.data()), in.size(), device, document))
            return fail("not a save of this device (damaged, or another device code):", input);
        return writeOutput(output, SaveFileFormat::compactText(document)) ? kDone : fail("cannot write", output);
    }
    if (command == "tag") {
        std::string file(1, '\0');
        file.append(in, 0, in.find('\0'));  // a tag's text ends at its first zero byte
        file.push_back('\0');
        file.push_back('\n');
        return writeOutput(output, file) ? kDone : fail("cannot write", output);
    }
    if (command == "untag") {
        const std::size_t start = in.find('\0');
        std::string text;
        if (start != std::string::npos) {
            const std::size_t end = in.find('\0', start + 1);
            text = in.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        }
        return writeOutput(output, text) ? kDone : fail("cannot write", output);
    }
    return usage();
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string device = SystemManager::kFallbackDeviceCode;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--device") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return usage();
            device = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
            break;
        }
    }
    if (args.size() != 3) return usage();
    return run(args[0], args[1], args[2], device);
}
