// The files assimp may read: only regular files inside the folder of the model being read (or
// another folder allowed), after every symbolic link is resolved; never a name with a URI
// scheme, a device, a FIFO or a socket. A model from someone else cannot make the reading open
// what the process may read elsewhere (its bytes would come out as coordinates). A material
// library or a picture, which the conversion does not use, is skipped instead of refused.
#pragma once

#include <assimp/IOSystem.hpp>

#include <string>
#include <vector>

class ConfinedIOSystem : public Assimp::IOSystem {
 public:
  // `model` is the file to read; its folder, resolved, and the `allowed` ones (resolved too)
  // are those the reading may open. An empty `model` (read from memory) has no folder.
  ConfinedIOSystem(const std::string& model, const std::vector<std::string>& allowed);

  bool Exists(const char* file) const override;
  char getOsSeparator() const override { return '/'; }
  Assimp::IOStream* Open(const char* file, const char* mode) override;
  void Close(Assimp::IOStream* stream) override;

  // Gives `bytes` (kept by the caller) to every opening of the file at `path`, in its place.
  void ReadInstead(const std::string& path, const std::string* bytes);

  // The first name refused, as assimp asked for it; empty when none was.
  const std::string& Refused() const { return refused_; }

  // The names not opened that the conversion would not have used, each once.
  const std::vector<std::string>& Skipped() const { return skipped_; }

 private:
  // The resolved path when `file` may be read; empty, noting the refusal, when not.
  std::string Allowed(const char* file) const;
  void Refuse(const std::string& name) const;
  bool Inside(const std::string& path) const;

  std::vector<std::string> folders_;  // resolved, each with a '/' at the end; the model's first
  std::string replaced_;              // resolved
  const std::string* replacement_ = nullptr;
  mutable std::string refused_;
  mutable std::vector<std::string> skipped_;
};
