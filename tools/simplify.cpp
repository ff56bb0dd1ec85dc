#include "tools/simplify.h"

#include <meshoptimizer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numeric>

#include "tools/weld.h"

namespace {

size_t Vertices(const std::vector<MeshPart>& parts) {
  size_t count = 0;
  for (const MeshPart& part : parts) count += part.vertices.size();
  return count;
}

size_t Faces(const std::vector<MeshPart>& parts) {
  size_t count = 0;
  for (const MeshPart& part : parts) count += part.FaceCount();
  return count;
}

// The budget shared by size: each part its proportional share, rounded down, and what the
// rounding left over to the parts with the largest remainders.
std::vector<size_t> Shares(const std::vector<size_t>& sizes, size_t budget) {
  const double total = std::accumulate(sizes.begin(), sizes.end(), 0.0);
  std::vector<size_t> shares(sizes.size());
  std::vector<std::pair<double, size_t>> remainders;
  size_t given = 0;
  for (size_t i = 0; i < sizes.size(); ++i) {
    const double exact = static_cast<double>(budget) * static_cast<double>(sizes[i]) / total;
    shares[i] = static_cast<size_t>(exact);
    given += shares[i];
    remainders.push_back({exact - static_cast<double>(shares[i]), i});
  }
  std::sort(remainders.begin(), remainders.end(), std::greater<>());
  for (size_t k = 0; given < budget && k < remainders.size(); ++k, ++given) {
    ++shares[remainders[k].second];
  }
  return shares;
}

// Simplifies one part to at most `target` faces where the simplifiers can; returns the
// relative error of this step.
double SimplifyPart(MeshPart& part, size_t target, bool& sloppy) {
  std::vector<float> positions;
  positions.reserve(part.vertices.size() * 3);
  for (const Position& p : part.vertices) {
    positions.insert(positions.end(),
                     {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)});
  }
  std::vector<uint32_t> kept(part.indices.size());
  float error = 0;
  size_t count =
      meshopt_simplify(kept.data(), part.indices.data(), part.indices.size(), positions.data(),
                       part.vertices.size(), sizeof(float) * 3, target * 3, FLT_MAX, 0, &error);
  if (count > target * 3) {
    float sloppyError = 0;
    std::vector<uint32_t> coarse(count);
    count = meshopt_simplifySloppy(coarse.data(), kept.data(), count, positions.data(),
                                   part.vertices.size(), sizeof(float) * 3, target * 3, FLT_MAX,
                                   &sloppyError);
    coarse.resize(count);
    kept = std::move(coarse);
    error += sloppyError;
    sloppy = true;
  }
  kept.resize(count);
  part.indices = std::move(kept);
  Weld(part);  // keeps only the vertices that the faces left use
  return error;
}

}  // namespace

Fit FitCapacity(std::vector<MeshPart>& parts, size_t maxVertices, size_t maxFaces) {
  Fit fit;
  std::vector<size_t> sizes;
  for (const MeshPart& part : parts) sizes.push_back(part.FaceCount());
  std::vector<double> errors(parts.size(), 0.0);
  size_t budget = maxFaces;
  while (Vertices(parts) > maxVertices || Faces(parts) > maxFaces) {
    if (budget == 0) {
      parts.clear();  // nothing fits
      return fit;
    }
    fit.simplified = true;
    const std::vector<size_t> shares = Shares(sizes, budget);
    for (size_t i = 0; i < parts.size(); ++i) {
      if (parts[i].FaceCount() > shares[i])
        errors[i] += SimplifyPart(parts[i], shares[i], fit.sloppy);
    }
    // Tighten by the share that is over, and by one face at least.
    const double over = std::max(static_cast<double>(Vertices(parts)) / maxVertices,
                                 static_cast<double>(Faces(parts)) / maxFaces);
    const auto tighter = static_cast<size_t>(std::floor(budget / over * 0.98));
    budget = std::min(budget - 1, tighter);
  }
  for (size_t i = 0; i < parts.size(); ++i) fit.error = std::max(fit.error, errors[i]);
  const size_t before = parts.size();
  std::erase_if(parts, [](const MeshPart& part) { return part.indices.empty(); });
  fit.droppedParts = before - parts.size();
  return fit;
}
