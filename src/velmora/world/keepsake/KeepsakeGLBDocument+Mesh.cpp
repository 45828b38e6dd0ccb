/*
 * Builds the final mesh from a checked glTF document. mesh() walks the node tree from the roots,
 * and each node's triangle primitives are moved to world space and appended to one shared
 * Assembly. The first base-colour image met on the walk becomes the mesh's single texture; it is
 * decoded once, after the walk. normalize runs last, because centring and scaling need the bounds
 * of the whole model. Input that breaks a rule or a limit ends the build with a LoadError.
 */
#include "velmora/world/keepsake/KeepsakeGLBDocument.hpp"

#include "kit/foundation/Numeric.hpp"
#include "kit/image/ImageDecoder.hpp"
#include "velmora/world/core/DazirMatrix.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <tuple>

namespace velmora {

namespace {

using kit::Float3;
using kit::Float4;
using kit::Float4x4;
using kit::Json;
using LoadError = KeepsakeGLB::LoadError;
using DazirMatrix::column;
using DazirMatrix::multiply;
using DazirMatrix::transformPoint;

// The inverse transpose of the upper-left 3 × 3 part, as three columns: (c1 × c2, c2 × c0, c0 × c1) ÷ d.
struct NormalMatrix {
    Float3 x, y, z;
    Float3 apply(Float3 n) const { return x * n.x + y * n.y + z * n.z; }
};

// The cross products divided by the determinant give the inverse transpose without a general
// matrix inverse. Scaling x by 2 gives d = 2 and a first column of (0.5, 0, 0), which keeps
// normals perpendicular to the stretched surface. The determinant's sign must be kept, since it
// turns normals the right way under mirroring. It must not be zero; addNode filters such
// transforms out.
NormalMatrix normalMatrix(const Float4x4& m, float determinant)
{
    const Float3 c0 = column(m, 0), c1 = column(m, 1), c2 = column(m, 2);
    return {kit::cross(c1, c2) / determinant, kit::cross(c2, c0) / determinant,
            kit::cross(c0, c1) / determinant};
}

} // namespace

// Gathers the output of all primitives during one walk. Positions are in world space until
// normalize runs, and indices count from the start of the shared vertex list, not from their own
// primitive. The image is set at most once.
struct KeepsakeGLBDocument::Assembly {
    std::vector<KeepsakeMesh::Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::optional<std::int64_t> chosenImage;
};

// Walks depth first with an explicit stack, so the nesting of the file doesn't use up the call
// stack. Each entry carries its parent's world matrix, which is multiplied with the node's own
// matrix when the entry is popped.
KeepsakeMesh KeepsakeGLBDocument::mesh() const
{
    Assembly assembly;
    struct Entry {
        std::int64_t node;
        Float4x4 parent;
        std::int64_t depth;
    };
    std::vector<Entry> stack;
    const std::vector<std::int64_t> rootList = roots();
    // Pushed in reverse so that the first root is popped first. The order matters beyond tidiness:
    // it decides which image is met first and so becomes the texture.
    for (auto it = rootList.rbegin(); it != rootList.rend(); ++it) {
        stack.push_back({*it, Float4x4::identity(), 0});
    }
    std::vector<bool> visited(nodes_.size(), false);
    while (!stack.empty()) {
        const Entry entry = stack.back();
        stack.pop_back();
        // Roots have depth 0, so a limit of 64 allows levels 0 to 63.
        if (entry.depth >= limits_.depth) {
            throw LoadError::limit("node depth");
        }
        const auto at = static_cast<std::size_t>(entry.node);
        // A second visit means a cycle or a node with two parents. Refusing it ends the walk after
        // at most one visit per node.
        if (visited[at]) {
            throw LoadError::malformed("node graph is not a tree");
        }
        visited[at] = true;
        const Json& node = *nodes_[at];
        const Float4x4 world = multiply(entry.parent, matrix(node));
        if (const Json* children = member(node, "children")) {
            if (!children->is_array()) {
                throw LoadError::malformed("node children");
            }
            std::vector<std::int64_t> childIndices;
            for (const Json& child : *children) {
                childIndices.push_back(index(&child, nodes_.size(), "node"));
            }
            // Reversed for the same reason as the roots: children [1, 2] are pushed as 2, 1 and
            // popped as 1, 2, with the whole subtree of 1 finished before 2.
            for (auto it = childIndices.rbegin(); it != childIndices.rend(); ++it) {
                stack.push_back({*it, world, entry.depth + 1});
            }
        }
        addNode(node, world, assembly);
    }
    // Checked before the image is decoded, so a model without triangles costs no decoding.
    if (assembly.indices.empty()) {
        throw LoadError::noGeometry();
    }
    std::optional<KeepsakeMesh::Texture> texture;
    if (assembly.chosenImage) {
        texture = decodeImage(*assembly.chosenImage);
    }
    return normalize(std::move(assembly.vertices), std::move(assembly.indices), std::move(texture));
}

// A node without a mesh only passes its transform on to its children. The shape of the primitive
// list is checked before the transform is, so a malformed list is reported even under a node that
// would draw nothing.
void KeepsakeGLBDocument::addNode(const Json& node, const Float4x4& world, Assembly& assembly) const
{
    const Json* meshMember = member(node, "mesh");
    if (meshMember == nullptr) {
        return;
    }
    const Json& meshObject = *meshes_[static_cast<std::size_t>(index(meshMember, meshes_.size(), "mesh"))];
    const Json* primitives = member(meshObject, "primitives");
    if (primitives == nullptr || !primitives->is_array()) {
        throw LoadError::malformed("mesh primitives");
    }
    for (const Json& primitive : *primitives) {
        if (!primitive.is_object()) {
            throw LoadError::malformed("mesh primitives");
        }
    }
    // The triple product of the first three columns is the signed volume scale: a uniform scale of
    // 0.001 gives about 1e-9 and is kept, while 0.00001 gives about 1e-15 and is dropped. A
    // negative value means the transform mirrors.
    const float determinant = kit::dot(column(world, 0), kit::cross(column(world, 1), column(world, 2)));
    if (!std::isfinite(determinant) || std::fabs(determinant) <= 1e-12f) {
        return; // a flattened or broken transform draws nothing; its children were still queued
    }
    for (const Json& primitive : *primitives) {
        addPrimitive(primitive, world, determinant, assembly);
    }
}

// Reads and checks the attributes and indices into local arrays first and only then appends to the
// assembly. The limits apply to the whole mesh, so each primitive gets what the earlier ones left
// over.
void KeepsakeGLBDocument::addPrimitive(const Json& primitive, const Float4x4& world, float determinant,
                                       Assembly& assembly) const
{
    if (const Json* mode = member(primitive, "mode")) {
        // A missing mode counts as a triangle list, whereas a mode that is not a whole number
        // compares unequal to 4 and skips the primitive.
        if (integer(mode) != 4) {
            return; // points, lines and strips are not drawn
        }
    }
    const Json* attributes = member(primitive, "attributes");
    const Json* position = attributes != nullptr ? member(*attributes, "POSITION") : nullptr;
    if (position == nullptr || attributes->empty()) {
        throw LoadError::malformed("primitive without POSITION");
    }
    // With a limit of 300,000 and 299,000 vertices already held, this primitive may bring 1,000.
    const std::int64_t budget = limits_.vertices - static_cast<std::int64_t>(assembly.vertices.size());
    if (budget < 1) {
        throw LoadError::limit("vertex");
    }
    const Values positions = read(index(position, accessors_.size(), "accessor"), 3, {5126}, budget);
    const std::int64_t n = positions.count;
    std::optional<Values> normals;
    if (const Json* normal = member(*attributes, "NORMAL")) {
        // Passing n as the maximum makes read refuse a longer list with a limit error, so the
        // count test below catches the shorter ones.
        normals = read(index(normal, accessors_.size(), "accessor"), 3, {5126}, n);
        if (normals->count != n) {
            throw LoadError::malformed("NORMAL count differs from POSITION");
        }
    }
    std::optional<Values> coordinates;
    if (const Json* texcoord = member(*attributes, "TEXCOORD_0")) {
        coordinates = read(index(texcoord, accessors_.size(), "accessor"), 2, {5126, 5121, 5123}, n);
        if (coordinates->count != n) {
            throw LoadError::malformed("TEXCOORD_0 count differs from POSITION");
        }
    }
    const std::int64_t indexBudget = limits_.indices - static_cast<std::int64_t>(assembly.indices.size());
    std::vector<std::uint32_t> local;
    if (const Json* indicesMember = member(primitive, "indices")) {
        local = readIndices(index(indicesMember, accessors_.size(), "accessor"), n, indexBudget);
    } else {
        // Without indices, each run of three vertices is one triangle, so a remainder would leave
        // an incomplete one.
        if (n % 3 != 0) {
            throw LoadError::malformed("vertex count is not a multiple of three");
        }
        if (indexBudget < n) {
            throw LoadError::limit("index");
        }
        for (std::int64_t i = 0; i < n; ++i) {
            local.push_back(static_cast<std::uint32_t>(i));
        }
    }
    // Mirroring reverses the winding of each triangle; swapping two corners, (0, 1, 2) to (0, 2,
    // 1), restores it. This has to come before computeNormals, which takes the direction of a face
    // from its corner order.
    if (determinant < 0) {
        for (std::size_t i = 0; i + 2 < local.size(); i += 3) {
            std::swap(local[i + 1], local[i + 2]);
        }
    }
    const Json* material = member(primitive, "material");
    if (material != nullptr) {
        const auto m = integer(material);
        if (!m || *m < 0 || *m >= static_cast<std::int64_t>(materials_.size())) {
            throw LoadError::malformed("material index out of range");
        }
    }
    const Float4 colour = baseFactor(material);
    float textured = 0;
    if (coordinates) {
        const auto image = baseImage(material);
        // The first image found wins for the whole mesh. If one primitive uses image 3 and a later
        // one image 5, the vertices of the later one get a flag of 0 and keep only their colour
        // factor.
        if (image && !assembly.chosenImage) {
            assembly.chosenImage = image;
        }
        textured = (image && image == assembly.chosenImage) ? 1.0f : 0.0f;
    }
    const NormalMatrix normalTransform = normalMatrix(world, determinant);
    const std::size_t first = assembly.vertices.size();
    for (std::int64_t i = 0; i < n; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const Float3 p = transformPoint(
            world, {positions.values[3 * at], positions.values[3 * at + 1], positions.values[3 * at + 2]});
        if (!kit::isFinite(p)) {
            throw LoadError::malformed("non-finite position");
        }
        // A given normal that is too short or not finite leaves zero here. computeNormals doesn't
        // fill it in, as it runs only for primitives with no NORMAL at all.
        Float3 normal{0, 0, 0};
        if (normals) {
            const Float3 m = normalTransform.apply(
                {normals->values[3 * at], normals->values[3 * at + 1], normals->values[3 * at + 2]});
            const float length = kit::length(m);
            if (kit::isFinite(m) && length > 1e-12f) {
                normal = m / length;
            }
        }
        float u = 0, v = 0;
        if (coordinates) {
            u = coordinates->values[2 * at];
            v = coordinates->values[2 * at + 1];
            u = std::isfinite(u) ? u : 0;
            v = std::isfinite(v) ? v : 0;
        }
        // The w components carry extra data: u beside the position, v beside the normal and the
        // texture flag beside the colour. The alpha of the colour factor is dropped.
        assembly.vertices.push_back({Float4(p, u), Float4(normal, v), Float4(colour.xyz(), textured)});
    }
    const std::size_t firstIndex = assembly.indices.size();
    // Local indices are shifted by the vertices already present: with 100 held before this
    // primitive, local index 2 becomes 102.
    for (const std::uint32_t index : local) {
        assembly.indices.push_back(index + static_cast<std::uint32_t>(first));
    }
    // Needs the vertices and shifted indices appended above, and is given only this primitive's
    // share of them, so normals are not smoothed across primitives.
    if (!normals) {
        computeNormals(assembly.vertices, std::span(assembly.indices).subspan(firstIndex), first,
                       static_cast<std::size_t>(n));
    }
}

// An absent material or factor gives white, which leaves the texture colour unchanged if the two
// are multiplied. A factor that is present but isn't four finite numbers makes floats throw.
Float4 KeepsakeGLBDocument::baseFactor(const Json* material) const
{
    if (material == nullptr) {
        return {1, 1, 1, 1};
    }
    const Json& object =
        *materials_[static_cast<std::size_t>(index(material, materials_.size(), "material"))];
    const Json* pbr = member(object, "pbrMetallicRoughness");
    const Json* factor = pbr != nullptr ? member(*pbr, "baseColorFactor") : nullptr;
    const auto values = floats(factor, 4);
    if (!values) {
        return {1, 1, 1, 1};
    }
    return {kit::clamp01<float>((*values)[0]), kit::clamp01<float>((*values)[1]),
            kit::clamp01<float>((*values)[2]), kit::clamp01<float>((*values)[3])};
}

// Returns nothing when the material simply has no usable base-colour image, but throws when a
// reference is present and out of range. Only the image index is settled here; the image itself is
// checked in decodeImage.
std::optional<std::int64_t> KeepsakeGLBDocument::baseImage(const Json* material) const
{
    if (material == nullptr) {
        return std::nullopt;
    }
    const Json& object =
        *materials_[static_cast<std::size_t>(index(material, materials_.size(), "material"))];
    const Json* pbr = member(object, "pbrMetallicRoughness");
    const Json* texture = pbr != nullptr ? member(*pbr, "baseColorTexture") : nullptr;
    if (texture == nullptr || !texture->is_object()) {
        return std::nullopt;
    }
    if (const Json* texCoord = member(*texture, "texCoord")) {
        // Only TEXCOORD_0 is read, so a texture that asks for another coordinate set is treated as
        // absent.
        if (integer(texCoord) != 0) {
            return std::nullopt;
        }
    }
    const Json& textureObject =
        *textures_[static_cast<std::size_t>(index(member(*texture, "index"), textures_.size(), "texture"))];
    const Json* source = member(textureObject, "source");
    if (source == nullptr) {
        return std::nullopt;
    }
    return index(source, imageList_.size(), "image");
}

// Runs the cheap checks first: location, encoded size, declared type and pixel dimensions are
// settled before any pixels are decoded.
KeepsakeMesh::Texture KeepsakeGLBDocument::decodeImage(std::int64_t imageIndex) const
{
    const Json& image = *imageList_[static_cast<std::size_t>(imageIndex)];
    if (member(image, "uri") != nullptr) {
        throw LoadError::externalData();
    }
    const Json& view =
        *views_[static_cast<std::size_t>(index(member(image, "bufferView"), views_.size(), "bufferView"))];
    const std::int64_t binSize = static_cast<std::int64_t>(bin_.size());
    const std::int64_t offset = integer(member(view, "byteOffset")).value_or(0);
    const auto length = integer(member(view, "byteLength"));
    // The length is compared with what remains after the offset: in a BIN chunk of 1,000 bytes, an
    // offset of 900 allows a length of at most 100.
    if (!length || offset < 0 || *length < 1 || offset > binSize || *length > binSize - offset) {
        throw LoadError::malformed("image bufferView outside the BIN chunk");
    }
    if (*length > limits_.imageBytes) {
        throw LoadError::limit("image size");
    }
    const Json* mime = member(image, "mimeType");
    const std::string type = (mime != nullptr && mime->is_string()) ? mime->get<std::string>() : "none";
    if (type != "image/jpeg" && type != "image/png") {
        throw LoadError::malformed("image type " + type);
    }
    const std::span<const std::uint8_t> bytes(bin_.data() + offset, static_cast<std::size_t>(*length));
    const auto size = images_->inspect(bytes);
    if (!size) {
        throw LoadError::malformed("base colour image does not decode");
    }
    if (size->width > limits_.imagePixels || size->height > limits_.imagePixels) {
        throw LoadError::limit("image dimension");
    }
    const std::int64_t longest = std::max(size->width, size->height);
    // Asks for no more than the image's own longest side: 2048 × 1024 requests 512 under the
    // default limit, while 300 × 200 requests 300.
    const int maxSide = static_cast<int>(std::min(longest, limits_.textureSize));
    auto pixels = images_->decodeOverWhite(bytes, maxSide);
    if (!pixels) {
        throw LoadError::malformed("base colour image does not decode");
    }
    const auto side = static_cast<int>(limits_.textureSize);
    const int w = std::min(pixels->width, side);
    const int h = std::min(pixels->height, side);
    if (w < 1 || h < 1) {
        throw LoadError::malformed("empty base colour image");
    }
    KeepsakeMesh::Texture texture{w, h, {}};
    texture.pixels.resize(std::size_t(w) * std::size_t(h) * 4);
    // Rows are copied one by one because the source may be wider than the kept part. If 600 pixels
    // are cut to 512, row 2 starts at byte 4,800 in the source and at 4,096 in the texture.
    for (int row = 0; row < h; ++row) {
        std::copy_n(pixels->rgba.begin() + std::ptrdiff_t(row) * pixels->width * 4, std::size_t(w) * 4,
                    texture.pixels.begin() + std::ptrdiff_t(row) * w * 4);
    }
    // Forces every pixel to full opacity, whatever alpha the decoder returned.
    for (std::size_t i = 3; i < texture.pixels.size(); i += 4) {
        texture.pixels[i] = 255;
    }
    return texture;
}

// Gives each vertex the normalised sum of the face normals around it. The indices refer to the
// shared list, so firstVertex is subtracted to reach the local sums.
void KeepsakeGLBDocument::computeNormals(std::vector<KeepsakeMesh::Vertex>& vertices,
                                         std::span<const std::uint32_t> indices, std::size_t firstVertex,
                                         std::size_t vertexCount)
{
    std::vector<Float3> sums(vertexCount);
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Float3 a = vertices[indices[i]].position.xyz();
        const Float3 b = vertices[indices[i + 1]].position.xyz();
        const Float3 c = vertices[indices[i + 2]].position.xyz();
        // The cross product is left at its full length, twice the triangle's area, so larger faces
        // weigh more in the sum.
        const Float3 face = kit::cross(b - a, c - a);
        // One overflowing face would otherwise spoil the sums of all three of its corners.
        if (!kit::isFinite(face)) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            sums[indices[i + k] - firstVertex] += face;
        }
    }
    for (std::size_t i = 0; i < vertexCount; ++i) {
        KeepsakeMesh::Vertex& vertex = vertices[firstVertex + i];
        const float length = kit::length(sums[i]);
        // Vertices outside every triangle, or whose faces cancel out or have no area, get an
        // upward normal instead of a division by about zero.
        const Float3 normal = length > 1e-20f ? sums[i] / length : Float3{0, 1, 0};
        // The w component already holds the v coordinate and must survive.
        vertex.normal = Float4(normal, vertex.normal.w);
    }
}

// Moves the model so that it stands on y = 0, centred in x and z, and scales it evenly to a height
// of 1. Bounds from (1, 2, 3) to (3, 6, 5) give a shift of (2, 2, 4) and a divisor of 4, so y runs
// from 0 to 1 and x from -0.25 to 0.25.
KeepsakeMesh KeepsakeGLBDocument::normalize(std::vector<KeepsakeMesh::Vertex> vertices,
                                            std::vector<std::uint32_t> indices,
                                            std::optional<KeepsakeMesh::Texture> texture)
{
    // Only vertices that a triangle uses count towards the bounds, so stray ones can't shift or
    // shrink the visible model. They stay in the list, which keeps the indices valid.
    std::vector<bool> used(vertices.size(), false);
    for (const std::uint32_t index : indices) {
        used[index] = true;
    }
    constexpr float big = std::numeric_limits<float>::infinity();
    Float3 low{big, big, big}, high{-big, -big, -big};
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (!used[i]) {
            continue;
        }
        const Float3 p = vertices[i].position.xyz();
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    const Float3 extent = high - low;
    const float across = std::max(extent.x, extent.z);
    // A nearly flat model is scaled by its wider horizontal side instead: a 2 × 2 plate of no
    // height is divided by 2, not by zero.
    const float reference = extent.y > 0.0001f * across ? extent.y : across;
    // Reached with no extent, for example when all triangles collapse to one point, or when the
    // bounds overflow.
    if (!std::isfinite(reference) || reference <= 1e-12f) {
        throw LoadError::noGeometry();
    }
    const Float3 shift{(low.x + high.x) / 2, low.y, (low.z + high.z) / 2};
    KeepsakeMesh mesh;
    mesh.minimum = {big, big, big};
    mesh.maximum = {-big, -big, -big};
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        KeepsakeMesh::Vertex& vertex = vertices[i];
        const Float3 p = (vertex.position.xyz() - shift) / reference;
        // Tested again because the division by a small reference can overflow a position that was
        // finite before, unused vertices included.
        if (!kit::isFinite(p)) {
            throw LoadError::malformed("non-finite position");
        }
        vertex.position = Float4(p, vertex.position.w);
        if (used[i]) {
            // The footprint is the largest horizontal distance from the vertical axis through the
            // model's centre, in scaled units.
            mesh.footprint = std::max(mesh.footprint, std::sqrt(p.x * p.x + p.z * p.z));
            mesh.minimum = {std::min(mesh.minimum.x, p.x), std::min(mesh.minimum.y, p.y),
                            std::min(mesh.minimum.z, p.z)};
            mesh.maximum = {std::max(mesh.maximum.x, p.x), std::max(mesh.maximum.y, p.y),
                            std::max(mesh.maximum.z, p.z)};
        }
    }
    mesh.vertices = std::move(vertices);
    mesh.indices = std::move(indices);
    mesh.texture = std::move(texture);
    return mesh;
}

} // namespace velmora
