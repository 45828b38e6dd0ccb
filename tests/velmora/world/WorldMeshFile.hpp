/*
 * Builds world mesh files in memory for tests, together with a tiny mesh to put in them. A mesh is
 * first copied into a record whose header counts match it, and the record is then written out as
 * an eight-character tag, four header fields, the vertices and the indices. Header and contents
 * are not checked against each other, so a test can change a field between the two steps.
 */
#pragma once

#include "velmora/world/core/DazirMesh.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testing_support {

// The bytes of a world mesh file, header fields as given (so tests can write wrong ones).
struct WorldMeshFile {
    std::uint32_t version = 1;
    std::uint32_t vertexCount = 0;
    std::uint32_t indexCount = 0;
    // Only a header value: bytes() lays vertices out by their real size, whatever stands here.
    std::uint32_t stride = 80;
    std::vector<velmora::DazirVertex> vertices;
    std::vector<std::uint32_t> indices;

    static WorldMeshFile of(const velmora::DazirMesh& mesh)
    {
        WorldMeshFile file;
        file.vertexCount = static_cast<std::uint32_t>(mesh.vertices.size());
        file.indexCount = static_cast<std::uint32_t>(mesh.indices.size());
        file.vertices = mesh.vertices;
        file.indices = mesh.indices;
        return file;
    }

    std::string bytes() const
    {
        std::string out = "VMOCEAN1";
        for (std::uint32_t field : {version, vertexCount, indexCount, stride}) {
            // Lowest byte first on any host: 80 becomes 80, 0, 0, 0.
            for (int shift = 0; shift < 32; shift += 8) {
                out.push_back(static_cast<char>((field >> shift) & 0xFF));
            }
        }
        // Vertices are copied as they lie in memory, so their floats keep the host's byte order.
        out.append(reinterpret_cast<const char*>(vertices.data()),
                   vertices.size() * sizeof(velmora::DazirVertex));
        for (std::uint32_t index : indices) {
            for (int shift = 0; shift < 32; shift += 8) {
                out.push_back(static_cast<char>((index >> shift) & 0xFF));
            }
        }
        return out;
    }
};

// A plain land vertex (material 1) at a point.
inline velmora::DazirVertex landVertex(float x, float y, float z)
{
    return {{x, y, z, 1}, {0, 1, 0, 0}, {0.5f, 0.5f, 0.5f, 1}, {1, 0, 0, 0}, {x, y, z, 1}};
}

// Three land vertices, one triangle.
inline velmora::DazirMesh smallMesh()
{
    return {{landVertex(1.1f, 0, 0), landVertex(0, 1.1f, 0), landVertex(0, 0, 1.1f)}, {0, 1, 2}};
}

} // namespace testing_support
