#include "export/gltf_file.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <ostream>

#include "export/atomic_file.h"
#include "export/atomic_stream.h"
#include "export/large_buffer.h"

namespace exporting {
namespace {

constexpr int kArrayBuffer = TINYGLTF_TARGET_ARRAY_BUFFER;
// The binary chunk's data at most, leaving room for the header, the JSON chunk
// and the padding within the format's 32-bit total length.
constexpr std::size_t kLargestBinary = 0xFFFFFFFFu - (16u << 20);
constexpr int kElementArrayBuffer = TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER;

// Appends bytes to the buffer at a four-byte boundary, as glTF asks of every
// accessor's data, and returns their buffer view.
int AddView(tinygltf::Model& model, const void* data, std::size_t size, int target) {
  std::vector<unsigned char>& buffer = model.buffers[0].data;
  buffer.resize((buffer.size() + 3) / 4 * 4);
  tinygltf::BufferView view;
  view.buffer = 0;
  view.byteOffset = buffer.size();
  view.byteLength = size;
  view.target = target;
  const auto* bytes = static_cast<const unsigned char*>(data);
  buffer.insert(buffer.end(), bytes, bytes + size);
  model.bufferViews.push_back(view);
  return static_cast<int>(model.bufferViews.size() - 1);
}

// An accessor of count elements of type (VEC3, VEC2, SCALAR) over a new view.
int AddAccessor(tinygltf::Model& model, const void* data, std::size_t size, int target, int componentType, int type,
                std::size_t count) {
  tinygltf::Accessor accessor;
  accessor.bufferView = AddView(model, data, size, target);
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

tinygltf::Model LandscapeModel(const TerrainMesh& mesh, const std::vector<std::uint8_t>* texturePng,
                               std::size_t binaryBytes) {
  tinygltf::Model model;
  model.asset.version = "2.0";
  model.asset.generator = "Orvanta";
  model.buffers.emplace_back();
  ReserveLarge(model.buffers[0].data, binaryBytes + 16);  // with the padding between views

  const std::size_t vertices = mesh.VertexCount();
  tinygltf::Primitive primitive;
  primitive.mode = TINYGLTF_MODE_TRIANGLES;
  primitive.attributes["POSITION"] =
      AddAccessor(model, mesh.Positions.data(), mesh.Positions.size() * sizeof(float), kArrayBuffer,
                  TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, vertices);
  SetBounds(model.accessors.back(), mesh.Positions);
  primitive.attributes["NORMAL"] = AddAccessor(model, mesh.Normals.data(), mesh.Normals.size() * sizeof(float),
                                               kArrayBuffer, TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3, vertices);
  const bool textured = texturePng && !mesh.TexCoords.empty();
  if (textured)
    primitive.attributes["TEXCOORD_0"] =
        AddAccessor(model, mesh.TexCoords.data(), mesh.TexCoords.size() * sizeof(float), kArrayBuffer,
                    TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2, vertices);
  primitive.indices = AddAccessor(model, mesh.Indices.data(), mesh.Indices.size() * sizeof(std::uint32_t),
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
    image.bufferView = AddView(model, texturePng->data(), texturePng->size(), 0);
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

}  // namespace

void WriteGlbInto(AtomicFile& file, const TerrainMesh& mesh, const std::vector<std::uint8_t>* texturePng) {
  const std::size_t binary = BinaryBytes(file.Path(), mesh, texturePng);
  try {
    const tinygltf::Model model = LandscapeModel(mesh, texturePng, binary);
    AtomicFileStreamBuf buffer(file);
    std::ostream stream(&buffer);
    tinygltf::TinyGLTF writer;
    if (!writer.WriteGltfSceneToStream(&model, stream, false, true)) file.SetFailure("tinygltf could not write the mesh");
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
