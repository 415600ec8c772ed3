#include "platform/physics/PhysicsWorld.h"

// Sections: the world's records of the components; the library's world; registration; one step (the
// components to the world, the simulation, the poses back); queries.

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/components/Collider.h"
#include "platform/components/Joint.h"
#include "platform/components/Rigidbody.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/ColliderShape.h"
#include "platform/physics/HingeConstraint.h"

namespace engine {

// ---------------------------------------------------------------------------------------------------
// Records

struct ColliderEntry;

struct BodyEntry {
  Rigidbody* component = nullptr;
  // While the body's object is active.
  std::unique_ptr<btRigidBody> body;
  bool added = false;
  // The colliders that make the body's shape, in the shape's child order.
  std::vector<ColliderEntry*> shapes;
  // The body's shape: one collider's own when it sits unturned, else a compound of them, or none.
  btCollisionShape* shape = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  // In the object's unscaled frame: the body's own frame sits there.
  btVector3 centerOfMass{0, 0, 0};
  bool shapeChanged = true;
  // The world pose the world last gave the transform; one farther away than rounding was set by someone else.
  Pose written;
  // The transform's change count when the world last looked: the same count, the same pose.
  uint64_t seenChange = 0;
  // The body's pose before the last step, for interpolation.
  btTransform previous = btTransform::getIdentity();
  // Ancestors in the hierarchy: poses are written parents first.
  size_t depth = 0;
};

struct ColliderEntry {
  Collider* component = nullptr;
  ColliderKind kind = ColliderKind::Mesh;
  std::optional<ShapeSpec> spec;
  std::unique_ptr<btCollisionShape> shape;
  bool trigger = false;
  bool inWorld = false;
  // The body the shape is part of; none for a static shape, which has its own collision object.
  BodyEntry* owner = nullptr;
  std::unique_ptr<btCollisionObject> object;
  // In the owner's frame, or in the world for a static shape.
  Pose placement;
};

struct JointEntry {
  Joint* component = nullptr;
  // The joint as a hinge, the one kind the world builds; none for other joints.
  const HingeJoint* hinge = nullptr;
  std::unique_ptr<btTypedConstraint> constraint;
  BodyEntry* a = nullptr;
  // None: the joint holds its body to the world.
  BodyEntry* b = nullptr;
  HingeSettings settings;
  // In the objects' frames; the constraint's frames add the centres of mass it was made for.
  HingeFrames frames;
  btVector3 centerA{0, 0, 0}, centerB{0, 0, 0};
};

namespace {

constexpr float kGravity = -9.81f;
// A body without colliders still needs an inertia: a unit cube's, per unit of mass.
constexpr btScalar kShapelessInertia = btScalar(1) / 6;
// Continuous detection sweeps a sphere of this share of the body's smallest half size, once the body moves
// that far in one step.
constexpr btScalar kSweepShare = 0.5f;
// Solver passes per step: enough for resting bodies and chains of joints; the library's 10 make a busy step
// an eighth slower.
constexpr int kSolverIterations = 6;
// Game time is summed from single-precision steps; a step due within this much is taken.
constexpr double kTimeSlack = 1e-6;

// What a collision object stands for, in its user index.
enum Kind : int { kBodyObject = 1, kStaticObject = 2 };

// The share of speed lost per second, from the engine's drag (per second) to the library's damping.
btScalar Damping(float drag) { return drag > 0 ? btScalar(1 - std::exp(-drag)) : btScalar(0); }

Pose WorldPose(const Transform& t) { return {t.position(), t.rotation()}; }

btTransform Offset(const btVector3& centerOfMass) { return btTransform(btQuaternion::getIdentity(), centerOfMass); }

GameObject* ObjectOf(const btCollisionObject& object) {
  if (object.getUserIndex() == kBodyObject)
    return static_cast<const BodyEntry*>(object.getUserPointer())->component->gameObject();
  if (object.getUserIndex() == kStaticObject)
    return static_cast<const ColliderEntry*>(object.getUserPointer())->component->gameObject();
  return nullptr;
}

Collider* ColliderOf(const btCollisionObject& object, int child) {
  if (object.getUserIndex() == kStaticObject)
    return static_cast<const ColliderEntry*>(object.getUserPointer())->component;
  if (object.getUserIndex() != kBodyObject) return nullptr;
  const auto& shapes = static_cast<const BodyEntry*>(object.getUserPointer())->shapes;
  if (child < 0 && shapes.size() == 1) child = 0;
  return child >= 0 && static_cast<size_t>(child) < shapes.size() ? shapes[static_cast<size_t>(child)]->component
                                                                  : nullptr;
}

// Keeps apart the bodies of one hierarchy line (see the header).
struct HierarchyFilter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const GameObject* a = ObjectOf(*static_cast<const btCollisionObject*>(p0->m_clientObject));
    const GameObject* b = ObjectOf(*static_cast<const btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    return !a->transform()->IsChildOf(b->transform()) && !b->transform()->IsChildOf(a->transform());
  }
};

struct OverlapCollector final : btCollisionWorld::ContactResultCallback {
  explicit OverlapCollector(const btCollisionObject& probe) : probe_(probe) {}

  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* first, int, int firstChild,
                           const btCollisionObjectWrapper* second, int, int secondChild) override {
    const bool probeFirst = first->getCollisionObject() == &probe_;
    const btCollisionObject& other = *(probeFirst ? second : first)->getCollisionObject();
    Collider* collider = ColliderOf(other, probeFirst ? secondChild : firstChild);
    if (collider && std::find(found.begin(), found.end(), collider) == found.end()) found.push_back(collider);
    return 0;
  }

  std::vector<Collider*> found;

 private:
  const btCollisionObject& probe_;
};

template <class Entry>
void Erase(std::vector<std::unique_ptr<Entry>>& list, const Entry* entry) {
  std::erase_if(list, [entry](const std::unique_ptr<Entry>& e) { return e.get() == entry; });
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The library's world

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  // Before the world, which refers to them until it is gone.
  HierarchyFilter filter;
  btEmptyShape noShape;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

  std::vector<std::unique_ptr<BodyEntry>> bodies;
  std::vector<std::unique_ptr<ColliderEntry>> colliders;
  std::vector<std::unique_ptr<JointEntry>> joints;
  // Simulated bodies, parents first.
  std::vector<BodyEntry*> writeOrder;
  bool orderChanged = false;
  // Game time of the last step taken by Advance.
  double steppedUntil = 0;

  Impl() {
    world.setGravity(btVector3(0, kGravity, 0));
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static shapes update their boxes when they move; only moving bodies need it every step.
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = kSolverIterations;
  }

  ~Impl() {
    for (auto& joint : joints) {
      DropConstraint(*joint);
      joint->component->physicsEntry_ = nullptr;
    }
    for (auto& collider : colliders) {
      Detach(*collider);
      collider->component->physicsEntry_ = nullptr;
    }
    for (auto& body : bodies) {
      RemoveBody(*body);
      body->component->physicsEntry_ = nullptr;
    }
  }

  // The components to the world.
  void Sync();
  void CreateBody(BodyEntry& e);
  void RemoveBody(BodyEntry& e);
  void RebuildShape(BodyEntry& e);
  void ApplySettings(BodyEntry& e);
  void SyncPose(BodyEntry& e);
  void SyncCollider(ColliderEntry& c);
  void Detach(ColliderEntry& c);
  void SyncJoint(JointEntry& j);
  void DropConstraint(JointEntry& j);

  // The world to the components.
  void ReadBack();
  void WriteInterpolated(double time);
  void WritePose(BodyEntry& e, const btTransform& bodyPose);
};

// ---------------------------------------------------------------------------------------------------
// Registration

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::gravity() const { return FromBullet(impl_->world.getGravity()); }

void PhysicsWorld::SetGravity(const Vector3& gravity) {
  impl_->world.setGravity(ToBullet(gravity));
  // Bodies take the world's gravity when they join it; those already in follow now.
  for (const auto& e : impl_->bodies)
    if (e->body && e->component->useGravity() && !e->body->isStaticOrKinematicObject()) {
      e->body->setGravity(ToBullet(gravity));
      e->body->activate(true);
    }
}

void PhysicsWorld::Add(Rigidbody& body) {
  if (body.physicsEntry_) return;
  auto entry = std::make_unique<BodyEntry>();
  entry->component = &body;
  body.physicsEntry_ = entry.get();
  impl_->bodies.push_back(std::move(entry));
}

void PhysicsWorld::Remove(Rigidbody& body) {
  BodyEntry* entry = body.physicsEntry_;
  if (!entry) return;
  impl_->RemoveBody(*entry);
  body.physicsEntry_ = nullptr;
  Erase(impl_->bodies, entry);
}

void PhysicsWorld::Add(Collider& collider) {
  if (collider.physicsEntry_) return;
  auto entry = std::make_unique<ColliderEntry>();
  entry->component = &collider;
  entry->kind = KindOf(collider);
  collider.physicsEntry_ = entry.get();
  impl_->colliders.push_back(std::move(entry));
}

void PhysicsWorld::Remove(Collider& collider) {
  ColliderEntry* entry = collider.physicsEntry_;
  if (!entry) return;
  impl_->Detach(*entry);
  collider.physicsEntry_ = nullptr;
  Erase(impl_->colliders, entry);
}

void PhysicsWorld::Add(Joint& joint) {
  if (joint.physicsEntry_) return;
  auto entry = std::make_unique<JointEntry>();
  entry->component = &joint;
  entry->hinge = dynamic_cast<const HingeJoint*>(&joint);
  joint.physicsEntry_ = entry.get();
  impl_->joints.push_back(std::move(entry));
}

void PhysicsWorld::Remove(Joint& joint) {
  JointEntry* entry = joint.physicsEntry_;
  if (!entry) return;
  impl_->DropConstraint(*entry);
  joint.physicsEntry_ = nullptr;
  Erase(impl_->joints, entry);
}

size_t PhysicsWorld::bodyCount() const {
  return static_cast<size_t>(
      std::count_if(impl_->bodies.begin(), impl_->bodies.end(), [](const auto& e) { return e->added; }));
}

size_t PhysicsWorld::staticShapeCount() const {
  return static_cast<size_t>(std::count_if(impl_->colliders.begin(), impl_->colliders.end(),
                                           [](const auto& c) { return c->object != nullptr; }));
}

size_t PhysicsWorld::constraintCount() const {
  return static_cast<size_t>(std::count_if(impl_->joints.begin(), impl_->joints.end(),
                                           [](const auto& j) { return j->constraint != nullptr; }));
}

// ---------------------------------------------------------------------------------------------------
// One step

void PhysicsWorld::Advance(double time) {
  while (impl_->steppedUntil + kStepSeconds <= time + kTimeSlack) {
    Step();
    impl_->steppedUntil += kStepSeconds;
  }
  impl_->WriteInterpolated(time);
}

void PhysicsWorld::Step() {
  Impl& w = *impl_;
  w.Sync();
  for (BodyEntry* e : w.writeOrder) {
    Rigidbody& r = *e->component;
    if (!r.isKinematic() && !r.pendingForce_.Equals(Vector3::zero())) {
      e->body->applyCentralForce(ToBullet(r.pendingForce_));
      e->body->activate(true);
    }
    r.pendingForce_ = Vector3::zero();
    e->previous = e->body->getWorldTransform();
  }
  w.world.stepSimulation(kStepSeconds, 0, kStepSeconds);
  w.ReadBack();
}

void PhysicsWorld::Impl::Sync() {
  for (auto& e : bodies) {
    const bool active = e->component->gameObject()->activeInHierarchy();
    if (!active && e->body) RemoveBody(*e);
    if (active && !e->body) CreateBody(*e);
  }
  for (auto& c : colliders) SyncCollider(*c);
  for (auto& e : bodies) {
    if (!e->body) continue;
    if (e->shapeChanged) RebuildShape(*e);
    if (e->shapeChanged || e->component->settingsChanged_) ApplySettings(*e);
    e->shapeChanged = false;
    SyncPose(*e);
  }
  for (auto& j : joints) SyncJoint(*j);
  if (orderChanged) {
    writeOrder.clear();
    for (auto& e : bodies)
      if (e->body) writeOrder.push_back(e.get());
    std::stable_sort(writeOrder.begin(), writeOrder.end(),
                     [](const BodyEntry* a, const BodyEntry* b) { return a->depth < b->depth; });
    orderChanged = false;
  }
}

void PhysicsWorld::Impl::CreateBody(BodyEntry& e) {
  btRigidBody::btRigidBodyConstructionInfo info(e.component->mass(), nullptr, &noShape);
  e.body = std::make_unique<btRigidBody>(info);
  e.body->setUserPointer(&e);
  e.body->setUserIndex(kBodyObject);
  e.shape = &noShape;
  e.centerOfMass = btVector3(0, 0, 0);
  e.written = WorldPose(*e.component->transform());
  e.seenChange = e.component->transform()->lastChange();
  e.body->setWorldTransform(ToBullet(e.written));
  e.body->setInterpolationWorldTransform(e.body->getWorldTransform());
  e.depth = 0;
  for (const Transform* t = e.component->transform()->parent(); t; t = t->parent()) ++e.depth;
  e.shapeChanged = true;
  e.component->settingsChanged_ = true;
  e.component->velocityChanged_ = true;
  orderChanged = true;
}

void PhysicsWorld::Impl::RemoveBody(BodyEntry& e) {
  for (auto& j : joints)
    if (j->a == &e || j->b == &e) DropConstraint(*j);
  for (ColliderEntry* c : e.shapes) {
    c->owner = nullptr;
    c->inWorld = false;
  }
  e.shapes.clear();
  if (e.added) world.removeRigidBody(e.body.get());
  e.added = false;
  e.body.reset();
  e.shape = nullptr;
  e.compound.reset();
  std::erase(writeOrder, &e);
}

void PhysicsWorld::Impl::RebuildShape(BodyEntry& e) {
  btVector3 center(0, 0, 0);
  btCollisionShape* shape = &noShape;
  std::unique_ptr<btCompoundShape> compound;
  if (e.shapes.size() == 1 && e.shapes.front()->placement.rotation.Equals(Quaternion::identity())) {
    // Alone and unturned, the collider's shape is the body's: convex, so continuous detection can sweep it.
    shape = e.shapes.front()->shape.get();
    center = ToBullet(e.shapes.front()->placement.position);
  } else if (!e.shapes.empty()) {
    // The centre of mass is where the shapes' volumes balance.
    btScalar total = 0;
    for (const ColliderEntry* c : e.shapes) {
      const btScalar volume = c->spec->Volume();
      center += ToBullet(c->placement.position) * volume;
      total += volume;
    }
    center = total > 0 ? center / total : ToBullet(e.shapes.front()->placement.position);
    // Bodies carry a few shapes each: a plain list beats the library's tree of children.
    compound = std::make_unique<btCompoundShape>(false, static_cast<int>(e.shapes.size()));
    for (ColliderEntry* c : e.shapes)
      compound->addChildShape(btTransform(ToBullet(c->placement.rotation), ToBullet(c->placement.position) - center),
                              c->shape.get());
    shape = compound.get();
  }
  const btTransform objectPose = e.body->getWorldTransform() * Offset(e.centerOfMass).inverse();
  e.body->setCollisionShape(shape);
  e.shape = shape;
  e.compound = std::move(compound);
  e.centerOfMass = center;
  e.body->setWorldTransform(objectPose * Offset(center));
  e.body->setInterpolationWorldTransform(e.body->getWorldTransform());
}

void PhysicsWorld::Impl::ApplySettings(BodyEntry& e) {
  btRigidBody& b = *e.body;
  Rigidbody& r = *e.component;
  if (e.added) world.removeRigidBody(&b);
  int flags =
      b.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
  if (r.isKinematic()) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  if (!r.detectCollisions()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  b.setCollisionFlags(flags);

  btVector3 inertia(0, 0, 0);
  if (!r.isKinematic()) {
    if (e.shapes.empty())
      inertia = btVector3(1, 1, 1) * (r.mass() * kShapelessInertia);
    else
      e.shape->calculateLocalInertia(r.mass(), inertia);
  }
  b.setMassProps(r.isKinematic() ? 0 : r.mass(), inertia);
  b.updateInertiaTensor();
  b.setDamping(Damping(r.drag()), Damping(r.angularDrag()));

  const auto frozen = [&](RigidbodyConstraints flag) {
    return (static_cast<int32_t>(r.constraints()) & static_cast<int32_t>(flag)) ? btScalar(0) : btScalar(1);
  };
  b.setLinearFactor(btVector3(frozen(RigidbodyConstraints::FreezePositionX),
                              frozen(RigidbodyConstraints::FreezePositionY),
                              frozen(RigidbodyConstraints::FreezePositionZ)));
  b.setAngularFactor(btVector3(frozen(RigidbodyConstraints::FreezeRotationX),
                               frozen(RigidbodyConstraints::FreezeRotationY),
                               frozen(RigidbodyConstraints::FreezeRotationZ)));

  btScalar sweep = 0;
  if (r.collisionDetectionMode() != CollisionDetectionMode::Discrete && !e.shapes.empty()) {
    btVector3 low, high;
    e.shape->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 half = (high - low) * btScalar(0.5);
    sweep = half[half.minAxis()] * kSweepShare;
  }
  b.setCcdMotionThreshold(sweep);
  b.setCcdSweptSphereRadius(sweep);

  b.setFlags(r.useGravity() ? b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  world.addRigidBody(&b);
  e.added = true;
  if (!r.useGravity()) b.setGravity(btVector3(0, 0, 0));
  if (r.isKinematic()) {
    b.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b.forceActivationState(ACTIVE_TAG);
    b.activate(true);
  }
  r.settingsChanged_ = false;
}

void PhysicsWorld::Impl::SyncPose(BodyEntry& e) {
  btRigidBody& b = *e.body;
  Rigidbody& r = *e.component;
  const uint64_t change = r.transform()->lastChange();
  if (change != e.seenChange) {
    e.seenChange = change;
    const Pose pose = WorldPose(*r.transform());
    if (r.isKinematic()) {
      // The library derives the kinematic body's velocity from where it was and where it is put.
      b.setWorldTransform(ToBullet(pose) * Offset(e.centerOfMass));
      e.written = pose;
    } else if (!pose.Near(e.written)) {
      b.setWorldTransform(ToBullet(pose) * Offset(e.centerOfMass));
      b.setInterpolationWorldTransform(b.getWorldTransform());
      b.activate(true);
      e.written = pose;
    }
  }
  if (!r.velocityChanged_) return;
  r.velocityChanged_ = false;
  if (r.isKinematic()) return;
  // Frozen axes take no part of a velocity either.
  b.setLinearVelocity(ToBullet(r.velocity_) * b.getLinearFactor());
  b.setAngularVelocity(ToBullet(r.angularVelocity_) * b.getAngularFactor());
  b.activate(true);
}

void PhysicsWorld::Impl::SyncCollider(ColliderEntry& c) {
  Collider& component = *c.component;
  std::optional<ShapeSpec> spec;
  BodyEntry* owner = nullptr;
  if (component.enabled() && component.gameObject()->activeInHierarchy()) {
    spec = DescribeShape(component, c.kind);
    if (const Rigidbody* attached = component.attachedRigidbody()) {
      owner = attached->physicsEntry_ && attached->physicsEntry_->body ? attached->physicsEntry_ : nullptr;
      // A trigger on a body, or a body not yet simulated, gives no shape.
      if (!owner || component.isTrigger()) spec.reset();
    }
  }
  if (!spec) {
    Detach(c);
    return;
  }
  const Pose placement = ShapePlacement(component, c.kind, owner ? owner->component->transform() : nullptr);
  if (c.inWorld && c.owner == owner && c.spec == spec && c.trigger == component.isTrigger()) {
    if (placement.Equals(c.placement)) return;
    c.placement = placement;
    if (owner) {
      owner->shapeChanged = true;
    } else {
      c.object->setWorldTransform(ToBullet(placement));
      world.updateSingleAabb(c.object.get());
    }
    return;
  }
  Detach(c);
  if (c.spec != spec) {
    c.shape = BuildShape(*spec);
    c.spec = spec;
  }
  c.trigger = component.isTrigger();
  c.placement = placement;
  c.owner = owner;
  c.inWorld = true;
  if (owner) {
    owner->shapes.push_back(&c);
    owner->shapeChanged = true;
    return;
  }
  c.object = std::make_unique<btCollisionObject>();
  c.object->setCollisionShape(c.shape.get());
  c.object->setWorldTransform(ToBullet(placement));
  c.object->setUserPointer(&c);
  c.object->setUserIndex(kStaticObject);
  c.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                              (c.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  world.addCollisionObject(c.object.get(), btBroadphaseProxy::StaticFilter,
                           btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
}

void PhysicsWorld::Impl::Detach(ColliderEntry& c) {
  if (!c.inWorld) return;
  if (c.owner) {
    BodyEntry& owner = *c.owner;
    std::erase(owner.shapes, &c);
    // Out of the body's shape at once: the shape may be freed before the body's next rebuild.
    if (owner.shape == c.shape.get()) {
      owner.shape = &noShape;
      owner.body->setCollisionShape(&noShape);
    } else if (owner.compound) {
      owner.compound->removeChildShape(c.shape.get());
    }
    owner.shapeChanged = true;
  } else if (c.object) {
    world.removeCollisionObject(c.object.get());
    c.object.reset();
  }
  c.owner = nullptr;
  c.inWorld = false;
}

void PhysicsWorld::Impl::SyncJoint(JointEntry& j) {
  const Joint& joint = *j.component;
  const HingeJoint* hinge = j.hinge;
  BodyEntry* a = nullptr;
  BodyEntry* b = nullptr;
  bool active = false;
  if (hinge && joint.gameObject()->activeInHierarchy()) {
    const Rigidbody* own = joint.gameObject()->GetComponent<Rigidbody>();
    const Rigidbody* connected = joint.connectedBody();
    if (own && own->physicsEntry_ && own->physicsEntry_->body) a = own->physicsEntry_;
    if (connected && connected->physicsEntry_ && connected->physicsEntry_->body) b = connected->physicsEntry_;
    active = a && (!connected || b) && a != b;
  }
  if (!active) {
    DropConstraint(j);
    return;
  }
  const HingeSettings settings = HingeSettings::Of(*hinge);
  const btVector3 centerB = b ? b->centerOfMass : btVector3(0, 0, 0);
  const bool same = j.constraint && j.a == a && j.b == b && j.settings == settings;
  if (same && j.centerA == a->centerOfMass && j.centerB == centerB) return;
  DropConstraint(j);
  // A body whose shape changed keeps the hinge where it was on the objects.
  if (!same) j.frames = FramesOf(settings, *a->component->transform(), b ? b->component->transform() : nullptr);
  j.constraint = BuildHinge(settings, *a->body, b ? *b->body : btTypedConstraint::getFixedBody(),
                            Offset(a->centerOfMass).inverse() * j.frames.inA, Offset(centerB).inverse() * j.frames.inB,
                            kStepSeconds);
  world.addConstraint(j.constraint.get(), !settings.enableCollision);
  j.a = a;
  j.b = b;
  j.settings = settings;
  j.centerA = a->centerOfMass;
  j.centerB = centerB;
}

void PhysicsWorld::Impl::DropConstraint(JointEntry& j) {
  if (j.constraint) world.removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = nullptr;
  j.b = nullptr;
}

void PhysicsWorld::Impl::ReadBack() {
  for (BodyEntry* e : writeOrder) {
    Rigidbody& r = *e->component;
    if (r.isKinematic()) continue;
    r.velocity_ = FromBullet(e->body->getLinearVelocity());
    r.angularVelocity_ = FromBullet(e->body->getAngularVelocity());
    // A sleeping body has not moved.
    if (e->body->isActive()) WritePose(*e, e->body->getWorldTransform());
  }
  // A joint pulled past its break force is gone, as its component.
  for (auto& j : joints)
    if (j->constraint && !j->constraint->isEnabled()) {
      DropConstraint(*j);
      Object::Destroy(j->component);
    }
}

void PhysicsWorld::Impl::WriteInterpolated(double time) {
  const auto alpha = static_cast<btScalar>(std::clamp((time - steppedUntil) / kStepSeconds, 0.0, 1.0));
  for (BodyEntry* e : writeOrder) {
    const Rigidbody& r = *e->component;
    if (r.isKinematic() || r.interpolation() == RigidbodyInterpolation::None) continue;
    const btTransform& now = e->body->getWorldTransform();
    btTransform shown = now;
    if (r.interpolation() == RigidbodyInterpolation::Interpolate) {
      shown.setOrigin(e->previous.getOrigin().lerp(now.getOrigin(), alpha));
      shown.setRotation(e->previous.getRotation().slerp(now.getRotation(), alpha));
    } else {
      shown.setOrigin(now.getOrigin() + e->body->getLinearVelocity() * (alpha * kStepSeconds));
    }
    WritePose(*e, shown);
  }
}

void PhysicsWorld::Impl::WritePose(BodyEntry& e, const btTransform& bodyPose) {
  Transform& t = *e.component->transform();
  const Pose pose = FromBullet(bodyPose * Offset(e.centerOfMass).inverse());
  t.SetPositionAndRotation(pose.position, pose.rotation);
  e.written = pose;
  e.seenChange = t.lastChange();
}

// ---------------------------------------------------------------------------------------------------
// Queries

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                                const Quaternion& orientation) {
  const btVector3 half(std::fabs(halfExtents.x), std::fabs(halfExtents.y), std::fabs(halfExtents.z));
  if (!std::isfinite(half.x()) || !std::isfinite(half.y()) || !std::isfinite(half.z())) return {};
  impl_->Sync();
  impl_->world.updateAabbs();
  btBoxShape box(half);
  box.setMargin(0);
  btCollisionObject probe;
  probe.setCollisionShape(&box);
  probe.setWorldTransform(ToBullet(Pose{center, orientation.normalized()}));
  OverlapCollector collector(probe);
  impl_->world.contactTest(&probe, collector);
  return collector.found;
}

}  // namespace engine
