// Shared helpers for the preset file tests: a scratch folder under the system's
// temporary folder, whole-file reads and writes, and file operations that fail on
// purpose at one chosen step while doing the real work for every other step.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "UserPresets/FileOperations.h"
#include "UserPresets/PresetCodec.h"
#include "UserPresets/PresetFiles.h"

namespace tarrabel::testing {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

inline fs::path utf8Path(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

inline void writeBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(out.is_open()) << path;
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

inline Bytes readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A valid preset whose values differ from the defaults, so a mix-up shows.
inline UserPreset samplePreset(const std::string& name, double shift = 0.0) {
    UserPreset preset;
    preset.name = name;
    for (unsigned i = 0; i < soundParamCount; ++i) {
        preset.values[i] = ((i * 37 + 11) % 100) / 100.0 * (1.0 - shift) + shift / 2;
    }
    return preset;
}

inline Bytes encoded(const UserPreset& preset) {
    Bytes bytes;
    std::string error;
    EXPECT_TRUE(encodePreset(preset, bytes, error)) << error;
    return bytes;
}

// The names of everything directly inside a folder, as UTF-8.
inline std::vector<std::string> folderContents(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh, empty folder per test, removed afterwards.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf = std::string("tarrabel-files-") + info->name() + "-" +
                           std::to_string(random()) + std::to_string(random());
        for (char& c : leaf) {
            if (c == '/' || c == '\\') {
                c = '_';
            }
        }
        folder = fs::temp_directory_path() / leaf;
        fs::create_directories(folder);
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    fs::path folder;
};

// Real file operations, except that one chosen step fails (or throws).
enum class Fault {
    none,
    createExists,  // the first `existsCount` creations find the name taken
    createFails,
    shortWrite,  // half the bytes reach the file, the call reports success
    writeFails,  // half the bytes reach the file, the call reports failure
    flushFails,
    closeFails,  // the handle is closed, the call reports failure
    replaceFails,
    writeThrows,  // half the bytes reach the file, then out of memory
};

class FaultyFileOperations final : public FileOperations {
public:
    explicit FaultyFileOperations(Fault fault, int existsCount = 1)
        : fault_(fault), existsLeft_(existsCount) {}

    CreateResult createExclusive(const fs::path& path, FileHandle& handle) override {
        createAttempts.push_back(path);
        if (fault_ == Fault::createExists && existsLeft_ > 0) {
            --existsLeft_;
            return CreateResult::exists;
        }
        if (fault_ == Fault::createFails) {
            return CreateResult::failed;
        }
        const CreateResult result = real_.createExclusive(path, handle);
        if (result == CreateResult::created) {
            ++openHandles;
        }
        return result;
    }

    bool writeAll(FileHandle handle, const std::uint8_t* data, std::size_t size,
                  std::size_t& written) override {
        switch (fault_) {
            case Fault::shortWrite:
                return real_.writeAll(handle, data, size / 2, written);
            case Fault::writeFails:
                real_.writeAll(handle, data, size / 2, written);
                return false;
            case Fault::writeThrows:
                real_.writeAll(handle, data, size / 2, written);
                throw std::bad_alloc();
            default:
                return real_.writeAll(handle, data, size, written);
        }
    }

    bool flush(FileHandle handle) override {
        const bool ok = real_.flush(handle);
        return fault_ == Fault::flushFails ? false : ok;
    }

    bool close(FileHandle handle) override {
        --openHandles;
        const bool ok = real_.close(handle);
        return fault_ == Fault::closeFails ? false : ok;
    }

    bool replace(const fs::path& from, const fs::path& to) override {
        return fault_ == Fault::replaceFails ? false : real_.replace(from, to);
    }

    bool remove(const fs::path& path) override { return real_.remove(path); }

    std::uint32_t processId() override { return real_.processId(); }

    std::vector<fs::path> createAttempts;
    int openHandles = 0;  // created minus closed: must end at 0

private:
    FileOperations& real_ = platformFileOperations();
    Fault fault_;
    int existsLeft_;
};

}  // namespace tarrabel::testing
