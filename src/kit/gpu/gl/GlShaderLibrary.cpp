/*
 * Turns shader source or an archive into separately linked programs and looks them up by
 * entry-point name. compile() and load() link each entry on the calling context, then keep either
 * that program or, with linkWhereUsed, its binary for a later link. write() and load() share one
 * byte layout and must change together, because the archive is read strictly in the order it was
 * written. Archives are tied to the driver's identity strings, since a program binary is
 * meaningful just to the driver that made it.
 */
#include "kit/gpu/gl/GlShaderLibrary.hpp"

#include "kit/gpu/GpuError.hpp"
#include "kit/gpu/ShaderCompileError.hpp"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kit {

namespace {

// Has no terminator, so sizeof gives exactly the eight bytes that are written and compared.
constexpr char archiveMagic[8] = {'K', 'G', 'L', 'L', 'I', 'B', '0', '1'};

GLenum shaderType(Function::Stage stage)
{
    switch (stage) {
    case Function::Stage::vertex:
        return GL_VERTEX_SHADER;
    case Function::Stage::fragment:
        return GL_FRAGMENT_SHADER;
    case Function::Stage::kernel:
        return GL_COMPUTE_SHADER;
    }
    // Reached only by a value outside the enumerators.
    return GL_VERTEX_SHADER;
}

// GL counts the terminator in the length: a log of "bad" reports 4, fills four characters and is
// cut back to 3. The minimum of one character makes an absent log come out as an empty string.
std::string shaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

// The same steps as shaderLog(), through the program queries, because a link failure is recorded
// on the program.
std::string programLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    return log;
}

// The driver a binary archive belongs to: binaries from any other one are refused.
std::string driverIdentity()
{
    auto text = [](GLenum name) {
        // glGetString gives null on an error, and a std::string must not be built from null.
        const auto* value = reinterpret_cast<const char*>(glGetString(name));
        return std::string(value ? value : "");
    };
    return text(GL_VENDOR) + "|" + text(GL_RENDERER) + "|" + text(GL_VERSION);
}

// Appends the lowest byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02 01.
// Reader::u32() reverses this.
void put32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// A cursor over the archive's bytes. It keeps a reference, so the string must outlive it, and each
// read checks what remains before the position moves.
class Reader {
  public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    std::uint32_t u32()
    {
        need(4);
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            // Going through unsigned char stops sign extension: where char is signed, a byte of
            // 0x80 would otherwise set all the higher bits of the value too.
            value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        }
        at_ += 4;
        return value;
    }
    std::string text(std::size_t length)
    {
        need(length);
        std::string value = bytes_.substr(at_, length);
        at_ += length;
        return value;
    }
    bool atEnd() const { return at_ == bytes_.size(); }

  private:
    void need(std::size_t count) const
    {
        // at_ never passes the end, so the subtraction cannot wrap. Adding count to at_ instead
        // could overflow for a huge length read from a damaged archive.
        if (bytes_.size() - at_ < count) {
            throw GpuError("Shader archive is truncated");
        }
    }
    const std::string& bytes_;
    std::size_t at_ = 0;
};

} // namespace

namespace {

// Compiles and links one entry point of `source` as a separable program on the current context; throws
// `ShaderCompileError` with the compiler's (or linker's) log.
GLuint linkEntry(const Function& function, const std::string& source)
{
    // GL compiles the two strings as one text, the header first. Explicit lengths mean it does not
    // look for terminators.
    const std::string header = ShaderLibrary::compilationHeader(function);
    const char* strings[] = {header.c_str(), source.c_str()};
    const GLint lengths[] = {static_cast<GLint>(header.size()), static_cast<GLint>(source.size())};
    GLuint shader = glCreateShader(shaderType(function.stage));
    glShaderSource(shader, 2, strings, lengths);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        // The log belongs to the shader, so it is copied out before the deletion.
        std::string log = shaderLog(shader);
        glDeleteShader(shader);
        throw ShaderCompileError(function.name, log);
    }
    GLuint program = glCreateProgram();
    glProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
    // Must be set before linking to take effect; binaryOf() and write() ask for the binary
    // afterwards.
    glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(program, shader);
    glLinkProgram(program);
    // An attached shader is merely marked for deletion, so it is detached first to be freed at
    // once.
    glDetachShader(program, shader);
    glDeleteShader(shader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        std::string log = programLog(program);
        glDeleteProgram(program);
        throw ShaderCompileError(function.name, log);
    }
    return program;
}

} // namespace

// Entries keep the order entryPoints() gives. With linkWhereUsed the trial program is deleted as
// soon as its binary is out, and an empty binary falls through to the path that keeps the linked
// program.
std::shared_ptr<GlShaderLibrary> GlShaderLibrary::compile(std::shared_ptr<GlDeletionQueue> deletions,
                                                          const std::string& source, bool linkWhereUsed)
{
    auto library = std::make_shared<GlShaderLibrary>();
    // Shared by the entries that may need to link afresh where they are used.
    std::shared_ptr<const std::string> kept;
    for (const Function& function : entryPoints(source)) {
        // Every entry is linked here, so a faulty one is reported now, not at its first draw.
        const GLuint program = linkEntry(function, source);
        if (linkWhereUsed) {
            GlProgram::Binary binary = GlProgram::binaryOf(program);
            if (!binary.bytes.empty()) {
                glDeleteProgram(program);
                // One copy of the source serves all the relinking closures, and none is made when
                // no entry ends up held as a binary.
                if (!kept) {
                    kept = std::make_shared<const std::string>(source);
                }
                // Captures by value because it may run long after compile() has returned. A
                // GpuError becomes 0, which GlProgram::name() reports as its own error with the
                // entry's name.
                GlProgram::Relink relink = [kept, function]() -> GLuint {
                    try {
                        return linkEntry(function, *kept);
                    } catch (const GpuError&) {
                        return 0;
                    }
                };
                library->entries_.push_back(
                    {function, std::make_shared<GlProgram>(deletions, function.name, std::move(binary),
                                                           std::move(relink))});
                continue;
            }
        }
        // This GlProgram constructor takes no label, so the label is set here; a program held as a
        // binary gets its label when name() links it.
        glObjectLabel(GL_PROGRAM, program, static_cast<GLsizei>(function.name.size()), function.name.data());
        library->entries_.push_back({function, std::make_shared<GlProgram>(deletions, program)});
    }
    return library;
}

// Layout: magic, driver text, entry count, then for each entry its name, stage, binary format and
// binary. Texts and binaries follow a 32-bit length, so the name "blur" takes 4 + 4 = 8 bytes.
// Asking for name() links entries still held as binaries, so a context must be current.
void GlShaderLibrary::write(const std::filesystem::path& archive) const
{
    std::string out(archiveMagic, sizeof archiveMagic);
    const std::string driver = driverIdentity();
    put32(out, static_cast<std::uint32_t>(driver.size()));
    out += driver;
    put32(out, static_cast<std::uint32_t>(entries_.size()));
    for (const Entry& entry : entries_) {
        GLint length = 0;
        glGetProgramiv(entry.program->name(), GL_PROGRAM_BINARY_LENGTH, &length);
        std::string binary(static_cast<std::size_t>(length), '\0');
        GLenum format = 0;
        GLsizei written = 0;
        glGetProgramBinary(entry.program->name(), length, &written, &format, binary.data());
        if (written <= 0) {
            throw GpuError("The driver gave no binary for shader " + entry.function.name);
        }
        binary.resize(static_cast<std::size_t>(written));
        put32(out, static_cast<std::uint32_t>(entry.function.name.size()));
        out += entry.function.name;
        put32(out, static_cast<std::uint32_t>(entry.function.stage));
        put32(out, format);
        put32(out, static_cast<std::uint32_t>(binary.size()));
        out += binary;
    }
    // Opened after the whole archive is built in memory, so a missing binary throws before an
    // existing file is truncated.
    std::ofstream file(archive, std::ios::binary | std::ios::trunc);
    file.write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file) {
        throw GpuError("Shader archive could not be written: " + archive.string());
    }
}

// Reads the fields in the order write() puts them. The driver is compared before any program is
// handed to GL, and any failure throws without returning a partly filled library.
std::shared_ptr<GlShaderLibrary> GlShaderLibrary::load(std::shared_ptr<GlDeletionQueue> deletions,
                                                       const std::filesystem::path& archive,
                                                       bool linkWhereUsed)
{
    std::ifstream file(archive, std::ios::binary);
    if (!file) {
        throw GpuError("Shader archive could not be read: " + archive.string());
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Reader reader(bytes);
    if (reader.text(sizeof archiveMagic) != std::string(archiveMagic, sizeof archiveMagic)) {
        throw GpuError("Not a shader archive: " + archive.string());
    }
    if (reader.text(reader.u32()) != driverIdentity()) {
        throw GpuError("Shader archive was made by another driver");
    }
    auto library = std::make_shared<GlShaderLibrary>();
    const std::uint32_t count = reader.u32();
    for (std::uint32_t i = 0; i < count; ++i) {
        Function function;
        function.name = reader.text(reader.u32());
        const std::uint32_t stage = reader.u32();
        // Checked before the cast, so a damaged number never becomes a stage; the test relies on
        // kernel having the largest value.
        if (stage > static_cast<std::uint32_t>(Function::Stage::kernel)) {
            throw GpuError("Shader archive names an unknown stage");
        }
        function.stage = static_cast<Function::Stage>(stage);
        const GLenum format = reader.u32();
        const std::string binary = reader.text(reader.u32());
        GLuint program = glCreateProgram();
        glProgramParameteri(program, GL_PROGRAM_SEPARABLE, GL_TRUE);
        glProgramBinary(program, format, binary.data(), static_cast<GLsizei>(binary.size()));
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        // Tested even when the program is then held as a binary, so a refusal shows at loading
        // rather than at first use.
        if (linked != GL_TRUE) {
            glDeleteProgram(program);
            throw GpuError("The driver refused the archived program " + function.name);
        }
        if (linkWhereUsed) {
            glDeleteProgram(program);
            GlProgram::Binary held{format, std::vector<std::byte>(binary.size())};
            std::memcpy(held.bytes.data(), binary.data(), binary.size());
            // The archive carries no source, so there is no relink function: if the using context
            // refuses the binary, name() throws.
            library->entries_.push_back(
                {function, std::make_shared<GlProgram>(deletions, function.name, std::move(held), nullptr)});
            continue;
        }
        library->entries_.push_back({function, std::make_shared<GlProgram>(deletions, program)});
    }
    if (!reader.atEnd()) {
        throw GpuError("Shader archive has bytes after its last program");
    }
    return library;
}

// Returns the first entry with this name, or nullopt when there is none.
std::optional<Function> GlShaderLibrary::function(const std::string& name) const
{
    for (const Entry& entry : entries_) {
        if (entry.function.name == name) {
            return entry.function;
        }
    }
    return std::nullopt;
}

std::vector<Function> GlShaderLibrary::functions() const
{
    std::vector<Function> result;
    for (const Entry& entry : entries_) {
        result.push_back(entry.function);
    }
    return result;
}

// Null when no entry has the name. The caller shares ownership, so the program can outlive the
// library.
std::shared_ptr<GlProgram> GlShaderLibrary::program(const std::string& name) const
{
    for (const Entry& entry : entries_) {
        if (entry.function.name == name) {
            return entry.program;
        }
    }
    return nullptr;
}

} // namespace kit
