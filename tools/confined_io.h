// The files assimp may read: only regular files inside the folder of the model being read,
// after every symbolic link is resolved; never a name with a URI scheme, a device, a FIFO or a
// socket. A model from someone else cannot make the reading open what the process may read
// elsewhere (its bytes would come out as coordinates).
#pragma once

#include <assimp/IOSystem.hpp>

#include <string>

class ConfinedIOSystem : public Assimp::IOSystem {
 public:
  // `model` is the file to read; its folder, resolved, is the one the reading may open.
  explicit ConfinedIOSystem(const std::string& model);

  bool Exists(const char* file) const override;
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream* Open(const char* file, const char* mode) override;
  void Close(Assimp::IOStream* stream) override;

  // The first name refused, as assimp asked for it; empty when none was.
  const std::string& Refused() const { return refused_; }

 private:
  // The resolved path when `file` may be read; empty, noting the refusal, when not.
  std::string Allowed(const char* file) const;
  void Refuse(const std::string& name) const;

  std::string folder_;  // resolved, with a '/' at the end
  mutable std::string refused_;
};
