/*
 * Wraps the profile routes in short helpers that return the reply unjudged, so a test can check
 * refusals as well as successes. create, list, load and save work on the fixture's own project
 * unless `in` names another folder, such as a series; remove works on the fixture's project only.
 * A record from create or load can be changed and handed straight to save.
 */
#pragma once
// A project with the profile operations at hand.
#include "support/project_fixture.hpp"

namespace tessaly::testing {

class ProfilesApi : public ProjectTest {
 protected:
  std::string folder() const { return root.string(); }
  fs::path profile_file(const std::string& type, const std::string& filename) const {
    return root / "profiles" / type / filename;
  }

  Reply create(const std::string& type, const std::string& name, const std::string& role = "",
               const std::string& in = "") {
    return service.post("/api/profiles/create", {{"folder_path", in.empty() ? folder() : in},
                                                 {"type", type},
                                                 {"name", name},
                                                 {"role", role}});
  }
  Reply list(const std::string& type, const std::string& in = "") {
    return service.get("/api/profiles/list", {{"folder_path", in.empty() ? folder() : in}, {"type", type}});
  }
  Reply load(const std::string& type, const std::string& filename, const std::string& in = "") {
    return service.get("/api/profiles/profile",
                       {{"folder_path", in.empty() ? folder() : in}, {"type", type}, {"filename", filename}});
  }
  Reply save(const json& profile, const std::string& in = "") {
    // The target file is taken from the record itself, so `profile` must have a "filename" member:
    // reading an absent key from a const json is undefined behaviour.
    return service.post("/api/profiles/save", {{"folder_path", in.empty() ? folder() : in},
                                               {"filename", profile["filename"]},
                                               {"profile", profile}});
  }
  /// A record without its `version`, which every save changes: what the file holds.
  static json stored_record(json record) {
    record.erase("version");
    return record;
  }
  Reply remove(const std::string& type, const std::string& filename) {
    return service.del("/api/profiles/profile",
                       {{"folder_path", folder()}, {"type", type}, {"filename", filename}});
  }
};

}  // namespace tessaly::testing
