/*
 * Checks a glTF JSON object and gives typed, range-checked access to it and to the BIN bytes. The
 * constructor refuses unsupported versions, required extensions and outside buffers, and fills
 * lists of pointers into the JSON it owns. The small static helpers turn absent or odd JSON values
 * into an empty result or a LoadError, and the accessor, index, scene and transform readers are
 * built on them. Since bounds are checked before bytes are touched, callers can use the returned
 * arrays without checking them against the file again.
 */
#include "velmora/world/keepsake/KeepsakeGLBDocument.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace velmora {

namespace {

using kit::Json;
using LoadError = KeepsakeGLB::LoadError;

std::uint32_t readU32(const std::uint8_t* p)
{
    // Built byte by byte, so the pointer needs no alignment and the host's byte order doesn't
    // matter.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

int componentSize(int type)
{
    switch (type) {
    case 5120:
    case 5121:
        return 1;
    case 5122:
    case 5123:
        return 2;
    case 5125:
    case 5126:
        return 4;
    default:
        // Zero marks an unknown type, which read refuses before it uses the size as a divisor.
        return 0;
    }
}

// Converts one stored number to float. The normalised integer forms map to 0 to 1 or -1 to 1; the
// last two cases ignore the flag.
float component(const std::uint8_t* p, int type, bool normalized)
{
    switch (type) {
    case 5120: {
        const float v = static_cast<std::int8_t>(p[0]);
        // The lowest value needs the clamp: -128 / 127 is about -1.008.
        return normalized ? std::max(v / 127.0f, -1.0f) : v;
    }
    case 5121: {
        const float v = p[0];
        return normalized ? v / 255.0f : v;
    }
    case 5122: {
        // The bytes are joined as unsigned and then reinterpreted to recover the sign: FF FF
        // becomes 65535 and then -1.
        const float v = static_cast<std::int16_t>(std::uint16_t(p[0] | p[1] << 8));
        return normalized ? std::max(v / 32767.0f, -1.0f) : v;
    }
    case 5123: {
        const float v = std::uint16_t(p[0] | p[1] << 8);
        return normalized ? v / 65535.0f : v;
    }
    case 5125:
        return static_cast<float>(readU32(p));
    default: {
        const std::uint32_t bits = readU32(p);
        float v;
        // Copies the bit pattern rather than converting the number, so the result may be NaN or
        // infinite. Callers have to test for that.
        std::memcpy(&v, &bits, 4);
        return v;
    }
    }
}

// Absent → empty; otherwise every entry must be an object.
std::vector<const Json*> objectList(const Json& json, const char* name)
{
    std::vector<const Json*> list;
    const auto found = json.find(name);
    if (found == json.end()) {
        return list;
    }
    if (!found->is_array()) {
        throw LoadError::malformed(std::string(name) + " is not a list of objects");
    }
    for (const Json& entry : *found) {
        if (!entry.is_object()) {
            throw LoadError::malformed(std::string(name) + " is not a list of objects");
        }
        // The list points into the JSON passed in, so that object must outlive the list and must
        // not be changed.
        list.push_back(&entry);
    }
    return list;
}

void checkAsset(const Json& json)
{
    const Json* asset = KeepsakeGLBDocument::member(json, "asset");
    const Json* version = asset != nullptr ? KeepsakeGLBDocument::member(*asset, "version") : nullptr;
    if (version == nullptr || !version->is_string()) {
        throw LoadError::malformed("no asset version");
    }
    // Any 2.x version passes this test. A minVersion given as text is stricter and must be exactly
    // 2.0.
    if (!version->get_ref<const std::string&>().starts_with("2.")) {
        throw LoadError::unsupportedVersion();
    }
    const Json* minVersion = KeepsakeGLBDocument::member(*asset, "minVersion");
    if (minVersion != nullptr && minVersion->is_string() &&
        minVersion->get_ref<const std::string&>() != "2.0") {
        throw LoadError::unsupportedVersion();
    }
}

void checkRequiredExtensions(const Json& json)
{
    const Json* required = KeepsakeGLBDocument::member(json, "extensionsRequired");
    if (required == nullptr) {
        return;
    }
    if (!required->is_array()) {
        throw LoadError::malformed("extensionsRequired");
    }
    // Any entry is a refusal, since no extension is implemented; only the first is named. An entry
    // that isn't a string is shown as its JSON text.
    if (!required->empty()) {
        const Json& first = (*required)[0];
        throw LoadError::requiredExtension(first.is_string() ? first.get<std::string>() : first.dump());
    }
}

} // namespace

// Yields null both for an absent key and for a parent that isn't an object. integer, index and
// floats accept that null, so lookups can be chained without a test at every step. A key whose
// value is JSON null still gives a pointer.
const Json* KeepsakeGLBDocument::member(const Json& object, const char* key)
{
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// The lists are filled from json_, not from the moved-from parameter, and point into it for the
// life of the document. The decoder is kept by address and must outlive the document as well.
KeepsakeGLBDocument::KeepsakeGLBDocument(Json json, std::vector<std::uint8_t> bin, KeepsakeGLB::Limits limits,
                                         const kit::ImageDecoder& images)
    : json_(std::move(json)), bin_(std::move(bin)), limits_(limits), images_(&images)
{
    checkAsset(json_);
    checkRequiredExtensions(json_);
    accessors_ = objectList(json_, "accessors");
    views_ = objectList(json_, "bufferViews");
    buffers_ = objectList(json_, "buffers");
    meshes_ = objectList(json_, "meshes");
    nodes_ = objectList(json_, "nodes");
    materials_ = objectList(json_, "materials");
    textures_ = objectList(json_, "textures");
    imageList_ = objectList(json_, "images");
    if (static_cast<std::int64_t>(nodes_.size()) > limits_.nodes) {
        throw LoadError::limit("node");
    }
    for (std::size_t i = 0; i < buffers_.size(); ++i) {
        // Tested before the position, so a second buffer with a uri is reported as external data
        // rather than as malformed.
        if (member(*buffers_[i], "uri") != nullptr) {
            throw LoadError::externalData();
        }
        const std::string notBin = "buffer " + std::to_string(i) + " is not the GLB BIN chunk";
        if (i > 0) {
            throw LoadError::malformed(notBin);
        }
        const auto length = integer(member(*buffers_[i], "byteLength"));
        // The BIN chunk may be longer than the buffer, which leaves room for padding. Later range
        // checks use the size of the chunk.
        if (!length || *length < 0 || *length > static_cast<std::int64_t>(bin_.size())) {
            throw LoadError::malformed(notBin);
        }
    }
}

// Accepts whole numbers in any JSON notation, so 3.0 gives 3 while 2.5 gives nothing. The bound of
// 1e12 keeps the cast valid and leaves room for adding offsets in 64 bits.
std::optional<std::int64_t> KeepsakeGLBDocument::integer(const Json* value)
{
    if (value == nullptr || !value->is_number()) {
        return std::nullopt;
    }
    const double number = value->get<double>();
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) >= 1e12) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(number);
}

// A null value fails here too, which makes a missing reference an error. Callers for whom it is
// optional must test for null first.
std::int64_t KeepsakeGLBDocument::index(const Json* value, std::size_t count, const char* name)
{
    const auto n = integer(value);
    if (!n || *n < 0 || *n >= static_cast<std::int64_t>(count)) {
        throw LoadError::malformed(std::string(name) + " index out of range");
    }
    return *n;
}

// Absence is an empty result that lets the caller choose a default, but a present value of the
// wrong shape throws.
std::optional<std::vector<float>> KeepsakeGLBDocument::floats(const Json* value, std::size_t count)
{
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_array() || value->size() != count) {
        throw LoadError::malformed("expected " + std::to_string(count) + " numbers");
    }
    std::vector<float> result;
    result.reserve(count);
    for (const Json& entry : *value) {
        const double number = entry.is_number() ? entry.get<double>() : NAN;
        // The bound lies well below the largest float, so the narrowing cast can't overflow to
        // infinity.
        if (!std::isfinite(number) || std::fabs(number) >= 1e30) {
            throw LoadError::malformed("not a finite number");
        }
        result.push_back(static_cast<float>(number));
    }
    return result;
}

std::optional<int> KeepsakeGLBDocument::componentCount(const Json* type)
{
    if (type == nullptr || !type->is_string()) {
        return std::nullopt;
    }
    const auto& text = type->get_ref<const std::string&>();
    if (text == "SCALAR") {
        return 1;
    }
    if (text == "VEC2") {
        return 2;
    }
    if (text == "VEC3") {
        return 3;
    }
    if (text == "VEC4") {
        return 4;
    }
    return std::nullopt;
}

// Unpacks one accessor into a tightly packed float array. The checks go from the accessor to its
// view and then to the BIN chunk, and the copying loop relies on all of them.
KeepsakeGLBDocument::Values KeepsakeGLBDocument::read(std::int64_t accessorIndex, int components,
                                                      std::initializer_list<int> allowed,
                                                      std::int64_t maxCount) const
{
    // Wrapped as JSON so that the shared index check can be reused.
    Json accessorIndexJson = accessorIndex;
    const Json& accessor = *accessors_[index(&accessorIndexJson, accessors_.size(), "accessor")];
    if (member(accessor, "sparse") != nullptr) {
        throw LoadError::malformed("sparse accessors are not supported");
    }
    const auto type = integer(member(accessor, "componentType"));
    if (!type || std::find(allowed.begin(), allowed.end(), *type) == allowed.end() ||
        componentSize(static_cast<int>(*type)) == 0) {
        throw LoadError::malformed("accessor component type");
    }
    // An unknown type gives an empty optional, which is unequal to any count and so is refused
    // here.
    if (componentCount(member(accessor, "type")) != components) {
        throw LoadError::malformed("accessor type");
    }
    const auto count = integer(member(accessor, "count"));
    if (!count || *count < 1) {
        throw LoadError::malformed("accessor count");
    }
    // Must come before the resize below, so that a declared count can't demand memory beyond the
    // limit.
    if (*count > maxCount) {
        throw LoadError::limit("element count");
    }
    const Json* normalizedMember = member(accessor, "normalized");
    const bool normalized =
        normalizedMember != nullptr && normalizedMember->is_boolean() && normalizedMember->get<bool>();
    const Json& view = *views_[index(member(accessor, "bufferView"), views_.size(), "bufferView")];
    // The constructor lets at most one buffer through, so only index 0 can pass. With no buffers
    // at all, the bound of 1 lets 0 through to the clearer error below.
    const std::int64_t buffer =
        index(member(view, "buffer"), std::max<std::size_t>(buffers_.size(), 1), "buffer");
    if (buffer != 0 || buffers_.empty()) {
        throw LoadError::malformed("bufferView buffer");
    }
    const std::int64_t binSize = static_cast<std::int64_t>(bin_.size());
    const std::int64_t viewOffset = integer(member(view, "byteOffset")).value_or(0);
    const auto viewLength = integer(member(view, "byteLength"));
    if (!viewLength || viewOffset < 0 || *viewLength < 1 || viewOffset > binSize ||
        *viewLength > binSize - viewOffset) {
        throw LoadError::malformed("bufferView outside the BIN chunk");
    }
    const int size = componentSize(static_cast<int>(*type));
    const std::int64_t elementSize = std::int64_t(size) * components;
    std::int64_t stride = elementSize;
    if (const Json* strideMember = member(view, "byteStride")) {
        const auto given = integer(strideMember);
        // A stride must be a multiple of 4 from 4 to 252 and hold a whole element: for elements of
        // 12 bytes, 24 is accepted and 8 is refused.
        if (!given || *given < 4 || *given > 252 || *given % 4 != 0 || *given < elementSize) {
            throw LoadError::malformed("bufferView byteStride");
        }
        stride = *given;
    }
    const std::int64_t offset = integer(member(accessor, "byteOffset")).value_or(0);
    // Counts the steps that fit after the first element. With a view of 100 bytes, offset 4,
    // elements of 12 and stride 24, (100 - 4 - 12) / 24 gives 3, so up to 4 elements are allowed.
    // The last one needs only its own bytes, not a full stride.
    if (offset < 0 || offset % size != 0 || offset > *viewLength || *viewLength - offset < elementSize ||
        (*viewLength - offset - elementSize) / stride < *count - 1) {
        throw LoadError::malformed("accessor runs past its bufferView");
    }
    Values result;
    result.count = *count;
    result.values.resize(static_cast<std::size_t>(*count * components));
    const std::uint8_t* base = bin_.data() + viewOffset + offset;
    for (std::int64_t i = 0; i < *count; ++i) {
        for (int c = 0; c < components; ++c) {
            result.values[static_cast<std::size_t>(i * components + c)] =
                component(base + i * stride + c * size, static_cast<int>(*type), normalized);
        }
    }
    return result;
}

// Normalised indices are refused up front because read would scale them to fractions.
std::vector<std::uint32_t> KeepsakeGLBDocument::readIndices(std::int64_t accessorIndex,
                                                            std::int64_t vertexCount,
                                                            std::int64_t maxCount) const
{
    Json accessorIndexJson = accessorIndex;
    const Json& accessor = *accessors_[index(&accessorIndexJson, accessors_.size(), "accessor")];
    const auto type = integer(member(accessor, "componentType"));
    const Json* normalized = member(accessor, "normalized");
    if (!type || (*type != 5121 && *type != 5123 && *type != 5125) ||
        (normalized != nullptr && normalized->is_boolean() && normalized->get<bool>())) {
        throw LoadError::malformed("index component type");
    }
    // The indices pass through float, which is exact up to 16,777,216. That is far above the
    // default vertex limit; raising the limit beyond it would need a separate integer path.
    const Values values = read(accessorIndex, 1, {5121, 5123, 5125}, maxCount);
    if (values.count % 3 != 0) {
        throw LoadError::malformed("index count is not a multiple of three");
    }
    std::vector<std::uint32_t> indices;
    indices.reserve(values.values.size());
    for (const float value : values.values) {
        // Written as negations so that a NaN would fail too, before the cast to an unsigned
        // integer.
        if (!(value >= 0) || !(value < static_cast<float>(vertexCount))) {
            throw LoadError::malformed("index out of range");
        }
        indices.push_back(static_cast<std::uint32_t>(value));
    }
    return indices;
}

// Picks the starting nodes: those of the chosen scene, or of scene 0 if none is chosen. Without a
// usable scene list, it takes the nodes that are nobody's child.
std::vector<std::int64_t> KeepsakeGLBDocument::roots() const
{
    std::vector<std::int64_t> result;
    const Json* scenes = member(json_, "scenes");
    bool scenesUsable = scenes != nullptr && scenes->is_array() && !scenes->empty();
    if (scenesUsable) {
        for (const Json& scene : *scenes) {
            // One entry that isn't an object makes the whole list unusable and leads to the
            // fallback.
            scenesUsable = scenesUsable && scene.is_object();
        }
    }
    if (scenesUsable) {
        const Json* chosen = member(json_, "scene");
        const std::int64_t sceneIndex = chosen != nullptr ? index(chosen, scenes->size(), "scene") : 0;
        const Json* sceneNodes = member((*scenes)[static_cast<std::size_t>(sceneIndex)], "nodes");
        // A scene without nodes gives no roots, which mesh() reports as missing geometry; the
        // fallback isn't used here.
        if (sceneNodes == nullptr) {
            return result;
        }
        if (!sceneNodes->is_array()) {
            throw LoadError::malformed("scene nodes");
        }
        for (const Json& entry : *sceneNodes) {
            result.push_back(index(&entry, nodes_.size(), "node"));
        }
        return result;
    }
    // If node 0 has child 2 and node 1 has none, the roots are 0 and 1. Nodes that form a closed
    // cycle are all marked as children and so are not reached.
    std::vector<bool> isChild(nodes_.size(), false);
    for (const Json* node : nodes_) {
        const Json* children = member(*node, "children");
        if (children == nullptr || !children->is_array()) {
            continue;
        }
        for (const Json& entry : *children) {
            isChild[static_cast<std::size_t>(index(&entry, nodes_.size(), "node"))] = true;
        }
    }
    for (std::size_t i = 0; i < nodes_.size(); ++i) {
        if (!isChild[i]) {
            result.push_back(static_cast<std::int64_t>(i));
        }
    }
    return result;
}

// Gives the node's transform relative to its parent. A full matrix takes precedence, and the
// separate parts are then not read.
kit::Float4x4 KeepsakeGLBDocument::matrix(const Json& node) const
{
    kit::Float4x4 m = kit::Float4x4::identity();
    if (const auto given = floats(member(node, "matrix"), 16)) {
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 4; ++r) {
                // The sixteen numbers are stored column by column, so number 12 lands in column 3,
                // row 0: the x translation.
                m.columns[c][r] = (*given)[static_cast<std::size_t>(c * 4 + r)];
            }
        }
        return m;
    }
    const auto t = floats(member(node, "translation"), 3).value_or(std::vector<float>{0, 0, 0});
    auto q = floats(member(node, "rotation"), 4).value_or(std::vector<float>{0, 0, 0, 1});
    const auto s = floats(member(node, "scale"), 3).value_or(std::vector<float>{1, 1, 1});
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // A quaternion too short to normalise counts as no rotation, which avoids a division by about
    // zero.
    if (!(length > 1e-8f)) {
        q = {0, 0, 0, 1};
    } else {
        for (float& part : q) {
            part /= length;
        }
    }
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    // Each inner row is a column of the rotation matrix. For a quarter turn about z, with z and w
    // near 0.7071, the first is (0, 1, 0): the x axis turns onto y.
    const float rotation[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
        {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
        {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)},
    };
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            // Scaling whole columns applies the scale before the rotation; the translation in
            // column 3 stays unscaled. Swapping row and column here would skew nodes that have
            // uneven scales.
            m.columns[c][r] = rotation[c][r] * s[static_cast<std::size_t>(c)];
        }
        m.columns[3][c] = t[static_cast<std::size_t>(c)];
    }
    return m;
}

} // namespace velmora
