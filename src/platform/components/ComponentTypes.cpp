/*
 * Asks each listed component, asset and joint record for its static type, then asks for the
 * enumerations' types, and drops the results. The calls are made for their side effect of putting
 * the types in the reflection registry, so RegisterComponentTypes has to run before content names
 * any of them. Renderer and Joint are listed ahead of types derived from them, such as
 * MeshRenderer and HingeJoint.
 */
#include "platform/components/ComponentTypes.h"

#include "platform/components/Animator.h"
#include "platform/components/AudioClip.h"
#include "platform/components/AudioSource.h"
#include "platform/components/Camera.h"
#include "platform/components/CharacterController.h"
#include "platform/components/Collider.h"
#include "platform/components/Joint.h"
#include "platform/components/LineRenderer.h"
#include "platform/components/Material.h"
#include "platform/components/Mesh.h"
#include "platform/components/MeshFilter.h"
#include "platform/components/MeshRenderer.h"
#include "platform/components/Rigidbody.h"
#include "platform/components/SkinnedMeshRenderer.h"
#include "platform/components/Texture.h"

namespace engine {

void RegisterComponentTypes() {
  Texture::StaticType();
  Texture2D::StaticType();
  Material::StaticType();
  Mesh::StaticType();
  AudioClip::StaticType();
  Camera::StaticType();
  MeshFilter::StaticType();
  Renderer::StaticType();
  MeshRenderer::StaticType();
  SkinnedMeshRenderer::StaticType();
  LineRenderer::StaticType();
  Animator::StaticType();
  AudioSource::StaticType();
  Rigidbody::StaticType();
  Collider::StaticType();
  BoxCollider::StaticType();
  SphereCollider::StaticType();
  CapsuleCollider::StaticType();
  MeshCollider::StaticType();
  CharacterController::StaticType();
  // These records are reflected types in their own right, and HingeJoint exposes its settings as
  // pointers to them.
  JointLimits::StaticType();
  JointSpring::StaticType();
  JointMotor::StaticType();
  Joint::StaticType();
  HingeJoint::StaticType();
  // An enumeration cannot have member functions, so its type is reached through TypeOf instead of
  // a StaticType member.
  TypeOf<AnimatorControllerParameterType>();
  TypeOf<AnimatorCullingMode>();
  TypeOf<RigidbodyConstraints>();
  TypeOf<RigidbodyInterpolation>();
  TypeOf<CollisionDetectionMode>();
  TypeOf<ForceMode>();
  TypeOf<CollisionFlags>();
}

}  // namespace engine
