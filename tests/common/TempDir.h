#pragma once

// The one temporary-folder fixture of the test suites: a new folder under the system's
// temporary directory, removed with everything in it when the object goes.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace stelmar {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "stelmar-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // The path of a file in the folder.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A temporary folder that is the working directory while the object lives, for code
// that reads or writes files by relative names; the previous working directory comes
// back before the folder goes.
class TempWorkingDir : public TempDir {
 public:
  TempWorkingDir() : previous_(std::filesystem::current_path()) {
    if (ok()) std::filesystem::current_path(path());
  }
  ~TempWorkingDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
  }

 private:
  std::filesystem::path previous_;
};

}  // namespace stelmar
