#include "e2e/fixture_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace e2e {

fixture_dir::fixture_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qrbview-e2e-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

fixture_dir::~fixture_dir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void fixture_dir::write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write fixture " + name);
}

std::string fixture_dir::read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void fixture_dir::make_subdir(const std::string& name) const {
    std::filesystem::create_directory(path_ + "/" + name);
}

void fixture_dir::remove(const std::string& name) const {
    std::filesystem::remove(path_ + "/" + name);
}

}  // namespace e2e
