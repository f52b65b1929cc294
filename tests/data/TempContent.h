// A content folder of its own for one test: project.json, scenes and templates written by the
// test; the asset root points at it until the test ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/core/Asset.h"
#include "host/data/Project.h"

namespace datatest {

class TempContent {
public:
    TempContent() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "paperstitch-content-XXXXXX").string();
        if (mkdtemp(tmpl.data())) root_ = tmpl;
        previousRoot_ = host::Assets::Root();
        host::Assets::SetRoot(root_);
        host::Project::Reset();
    }
    ~TempContent() {
        host::Assets::SetRoot(previousRoot_);
        host::Project::Reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    TempContent(const TempContent&) = delete;
    TempContent& operator=(const TempContent&) = delete;

    void Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path p = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    std::string Path(const std::string& relative) const { return (std::filesystem::path(root_) / relative).string(); }

private:
    std::string root_;
    std::string previousRoot_;
};

}  // namespace datatest
