#include "export/gltf_file.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "export/atomic_file.h"

namespace exporting {
namespace {

constexpr int kArrayBuffer = TINYGLTF_TARGET_ARRAY_BUFFER;
// The binary chunk's data at most, leaving room for the header, the JSON chunk
// and the padding within the format's 32-bit total length.
constexpr std::size_t kLargestBinary = 0xFFFFFFFFu - (16u << 20);
constexpr int kElementArrayBuffer = TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;

// The binary chunk's data: the mesh's arrays and the texture's PNG, each at a
// four-byte boundary as glTF asks of every accessor's data. The parts are
// written from where they are: a copy of tens of megabytes would cost more than
// writing them, most of it in faults on the fresh memory.
class BinaryChunk {
 public:
  struct Part {
    const void* Data;
    std::size_t Size;
  };

  // Places size bytes from data after the parts so far and returns their offset.
  std::size_t Add(const void* data, std::size_t size) {
    const std::size_t offset = Padded(size_);
    parts_.push_back({data, size});
    size_ = offset + size;
    return offset;
  }
  std::size_t Size() const { return size_; }
  const std::vector<Part>& Parts() const { return parts_; }

  // n rounded up to the four-byte boundary at or after it.
  static std::size_t Padded(std::size_t n) { return (n + 3) / 4 * 4; }

 private:
  std::vector<Part> parts_;
  std::size_t size_ = 0;
};

// Places bytes in the binary chunk and returns their new buffer view.
int AddView(tinygltf::Model& model, BinaryChunk& binary, const void* data, std::size_t size, int target) {
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = binary.Add(data, size);
  view.byteLength = size;
  view.target = target;
  model.bufferViews.push_back(view);
  return static_cast<int>(model.bufferViews.size() - 1);
}

// An accessor of count elements of type (VEC3, VEC2, SCALAR) over a new view.
int AddAccessor(tinygltf::Model& model, BinaryChunk& binary, const void* data, std::size_t size, int target,
                int componentType, int type, std::size_t count) {
  tinygltf::Accessor accessor;
  accessor.bufferView = AddView(model, binary, data, size, target);
  accessor.componentType = componentType;
  accessor.type = type;
  accessor.count = count;
  model.accessors.push_back(accessor);
  return static_cast<int>(model.accessors.size() - 1);
}

// The smallest and largest x, y and z of the positions, which glTF requires.
void SetBounds(tinygltf::Accessor& accessor, const std::vector<float>& positions) {
  std::vector<double> lowest(3, std::numeric_limits<double>::infinity());
  std::vector<double> highest(3, -std::numeric_limits<double>::infinity());
  for (std::size_t k = 0; k < positions.size(); ++k) {
    lowest[k % 3] = std::min<double>(lowest[k % 3], positions[k]);
    highest[k % 3] = std::max<double>(highest[k % 3], positions[k]);
  }
  accessor.minValues = lowest;
  accessor.maxValues = highest;
}

// The document of the mesh, its buffer views placed in binary (whose parts
// point into mesh and texturePng). The model's one buffer holds no data: its
// bytes are binary's.
tinygltf::Model LandscapeModel(const TerrainMesh& mesh, const std::vector<std::uint8_t>* texturePng,
                               BinaryChunk& binary) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "Orvanta";
  model.buffers.emplace_back();

  const std::size_t vertices = mesh.VertexCount();
  tinygltf::Primitive primitive;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  primitive.attributes["POSITION"] =
      AddAccessor(model, binary, mesh.Positions.data(), mesh.Positions.size() * sizeof(float), kArrayBuffer,
                  TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, vertices);
  SetBounds(model.accessors.back(), mesh.Positions);
  primitive.attributes["NORMAL"] = AddAccessor(model, binary, mesh.Normals.data(), mesh.Normals.size() * sizeof(float),
                                               kArrayBuffer, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, vertices);
  const bool textured = texturePng && !mesh.TexCoords.empty();
  if (textured)
    primitive.attributes["TEXCOORD_0"] =
        AddAccessor(model, binary, mesh.TexCoords.data(), mesh.TexCoords.size() * sizeof(float), kArrayBuffer,
                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, vertices);
  primitive.indices = AddAccessor(model, binary, mesh.Indices.data(), mesh.Indices.size() * sizeof(std::uint32_t),
                                  kElementArrayBuffer, TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                  mesh.Indices.size());

  tinygltf::Material material;
  material.name = "Landscape";
  material.pbrMetallicRoughness.metallicFactor = 0;
  material.extensions["KHR_materials_unlit"] = tinygltf::Value(tinygltf::Value::Object());
  model.extensionsUsed.push_back("KHR_materials_unlit");
  if (textured) {
    tinygltf::Image image;
    image.name = "texture";
    image.mimeType = "image/png";
    image.bufferView = AddView(model, binary, texturePng->data(), texturePng->size(), 0);
    model.images.push_back(image);
    tinygltf::Sampler sampler;
    sampler.magFilter = TINYGLTF_TEXTURE_FILTER_LINEAR;
    sampler.minFilter = TINYGLTF_TEXTURE_FILTER_LINEAR_MIPMAP_LINEAR;
    sampler.wrapS = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    sampler.wrapT = TINYGLTF_TEXTURE_WRAP_CLAMP_TO_EDGE;
    model.samplers.push_back(sampler);
    tinygltf::Texture texture;
    texture.sampler = 0;
    texture.source = 0;
    model.textures.push_back(texture);
    material.pbrMetallicRoughness.baseColorTexture.index = 0;
  }
  model.materials.push_back(material);
  primitive.material = 0;

  tinygltf::Mesh gltfMesh;
  gltfMesh.name = "Landscape";
  gltfMesh.primitives.push_back(primitive);
  model.meshes.push_back(gltfMesh);
  tinygltf::Node node;
  node.name = "Landscape";
  node.mesh = 0;
  model.nodes.push_back(node);
  tinygltf::Scene scene;
  scene.nodes.push_back(0);
  model.scenes.push_back(scene);
  model.defaultScene = 0;
  return model;
}

// The bytes of the binary chunk's data; throws WriteError naming name when
// they are more than the format can count in its 32 bits (a larger file would
// be cut short).
std::size_t BinaryBytes(const std::string& name, const TerrainMesh& mesh, const std::vector<std::uint8_t>* texturePng) {
  const std::size_t binary = (mesh.Positions.size() + mesh.Normals.size() + mesh.TexCoords.size()) * sizeof(float) +
                             mesh.Indices.size() * sizeof(std::uint32_t) + (texturePng ? texturePng->size() : 0);
  if (binary > kLargestBinary)
    throw WriteError(name, "the mesh needs more than the 4 GiB a glb file can hold; give it a triangle budget");
  return binary;
}

// The glb container: a header ("glTF", its version, the file's length) and two
// chunks, each its length, its type and its data, all words little-endian.
constexpr std::uint32_t kGlbMagic = 0x46546C67;     // "glTF"
constexpr std::uint32_t kJsonChunk = 0x4E4F534A;    // "JSON"
constexpr std::uint32_t kBinaryChunk = 0x004E4942;  // "BIN\0"

void AppendWord(AtomicFile& file, std::uint32_t word) {
  const unsigned char bytes[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                  static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
  file.Append(bytes, sizeof bytes);
}

// The JSON chunk's text: the model as tinygltf writes it, with the one buffer
// saying the binary chunk's length instead of holding its bytes (tinygltf
// would copy them twice on the way, and embed an empty buffer as a data URI).
std::string DocumentJson(const tinygltf::Model& model, std::size_t binaryBytes, AtomicFile& file) {
  std::ostringstream text;
  tinygltf::TinyGLTF writer;
  if (!writer.WriteGltfSceneToStream(&model, text, false, false)) {
    file.SetFailure("tinygltf could not write the mesh");
    return {};
  }
  nlohmann::json document = nlohmann::json::parse(text.str());
  document["buffers"] = nlohmann::json::array({{{"byteLength", binaryBytes}}});
  return document.dump();
}

}  // namespace

void WriteGlbInto(AtomicFile& file, const TerrainMesh& mesh, const std::vector<std::uint8_t>* texturePng) {
  BinaryBytes(file.Path(), mesh, texturePng);
  try {
    BinaryChunk binary;
    const tinygltf::Model model = LandscapeModel(mesh, texturePng, binary);
    const std::string json = DocumentJson(model, binary.Size(), file);
    if (file.Failed()) return;
    const std::size_t jsonChunk = BinaryChunk::Padded(json.size()), binaryChunk = BinaryChunk::Padded(binary.Size());
    AppendWord(file, kGlbMagic);
    AppendWord(file, 2);  // the container's version
    AppendWord(file, static_cast<std::uint32_t>(12 + 8 + jsonChunk + 8 + binaryChunk));
    AppendWord(file, static_cast<std::uint32_t>(jsonChunk));
    AppendWord(file, kJsonChunk);
    file.Append(json.data(), json.size());
    file.Append("   ", jsonChunk - json.size());  // the JSON chunk is padded with spaces
    AppendWord(file, static_cast<std::uint32_t>(binaryChunk));
    AppendWord(file, kBinaryChunk);
    constexpr char kZeros[4] = {};  // the binary chunk with zeros
    std::size_t written = 0;
    for (const BinaryChunk::Part& part : binary.Parts()) {
      file.Append(kZeros, BinaryChunk::Padded(written) - written);
      file.Append(part.Data, part.Size);
      written = BinaryChunk::Padded(written) + part.Size;
    }
    file.Append(kZeros, binaryChunk - written);
  } catch (const std::bad_alloc&) {
    throw WriteError(file.Path(), "out of memory");
  }
}

void WriteGlb(const std::string& path, const TerrainMesh& mesh, const std::vector<std::uint8_t>* texturePng) {
  BinaryBytes(path, mesh, texturePng);  // refused before a temporary file is made
  AtomicFile file(path);
  WriteGlbInto(file, mesh, texturePng);
  file.Commit();
}

}  // namespace exporting
