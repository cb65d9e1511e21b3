// A fresh temporary directory for one test, holding the art files the test
// writes into it from byte strings; removed with everything in it at the end.
#pragma once

#include <string>
#include <string_view>

namespace e2e {

class fixture_dir {
public:
    fixture_dir();
    ~fixture_dir();
    fixture_dir(const fixture_dir&) = delete;
    fixture_dir& operator=(const fixture_dir&) = delete;

    const std::string& path() const { return path_; }

    void write(const std::string& name, std::string_view bytes) const;
    // The file's bytes; empty when it cannot be read.
    std::string read(const std::string& name) const;
    void make_subdir(const std::string& name) const;
    void remove(const std::string& name) const;

private:
    std::string path_;
};

}  // namespace e2e
