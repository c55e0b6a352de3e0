/*
 * Checks the ownership rules of Common::shared_ptr: copies share one count, and the release of the
 * last one deletes the object once. Tracked counts its destructions in a static counter, which the
 * fixture zeroes before each test. Inner scopes end the lives of the pointers, so the counter can
 * be read both while an owner remains and after the last has gone.
 */
#include "foundation/SharedPtr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Objects can be chained through next. The destructor body counts first and next is released after
// it, so deleting the head of a chain may delete its followers too.
struct Tracked {
    static int deleted;
    virtual ~Tracked() { ++deleted; }
    Common::shared_ptr<Tracked> next;
};
int Tracked::deleted = 0;

// Adds no counting of its own: destroying a Derived runs the base destructor, which raises the
// same counter once.
struct Derived : Tracked {};

class SharedPtrTest : public ::testing::Test {
protected:
    void SetUp() override { Tracked::deleted = 0; }
};

TEST_F(SharedPtrTest, TheLastReleaseDeletesOnceInAnyOrder)
{
    for (bool originalFirst : {true, false}) {
        SCOPED_TRACE(originalFirst);
        Tracked::deleted = 0;
        // The pointers themselves live on the heap so that the loop can choose which is destroyed
        // first. The third owner keeps the object alive until it is overwritten with an empty
        // pointer.
        auto *original = new Common::shared_ptr<Tracked>(new Tracked);
        auto *copy = new Common::shared_ptr<Tracked>(*original);
        Common::shared_ptr<Tracked> third;
        third = *copy;
        delete (originalFirst ? original : copy);
        delete (originalFirst ? copy : original);
        EXPECT_EQ(Tracked::deleted, 0);
        third = Common::shared_ptr<Tracked>();
        EXPECT_EQ(Tracked::deleted, 1);
    }
}

TEST_F(SharedPtrTest, AssigningTheSameReferenceChangesNothing)
{
    {
        Common::shared_ptr<Tracked> p(new Tracked);
        Common::shared_ptr<Tracked> copy(p);
        const Common::shared_ptr<Tracked> &alias = p;
        // Covers assignment from itself, through an alias, and from another owner of the same
        // object. Neither may lose or add a reference, or the object would die early or outlive
        // the scope.
        p = alias;
        p = copy;
        copy = p;
        EXPECT_EQ(Tracked::deleted, 0);
        EXPECT_TRUE(p == copy);
    }
    EXPECT_EQ(Tracked::deleted, 1);
}

TEST_F(SharedPtrTest, AssigningFromAMemberOfTheReleasedObjectKeepsItAlive)
{
    Common::shared_ptr<Tracked> head(new Tracked);
    head->next = Common::shared_ptr<Tracked>(new Tracked);
    Tracked *second = head->next.get();
    // The right side is a member of the object this assignment releases. The new reference must be
    // taken before the old one is dropped, or the second object would go with the first.
    head = head->next;
    EXPECT_EQ(Tracked::deleted, 1);
    EXPECT_EQ(head.get(), second);
    EXPECT_EQ(head->next.get(), nullptr);
}

TEST_F(SharedPtrTest, EqualityIsTheSameObjectNotAnEqualOne)
{
    Common::shared_ptr<int> a(new int(1));
    Common::shared_ptr<int> b(new int(1));
    Common::shared_ptr<int> copyOfA(a);
    EXPECT_TRUE(a == copyOfA);
    EXPECT_FALSE(a != copyOfA);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);

    int *first = a.get();
    int *second = b.get();
    a.swap(b);
    EXPECT_EQ(a.get(), second);
    EXPECT_EQ(b.get(), first);
    // The unqualified call finds the swap that belongs to the pointer's namespace and undoes the
    // member swap above.
    swap(a, b);
    EXPECT_EQ(a.get(), first);
    EXPECT_TRUE(a == copyOfA);
}

TEST_F(SharedPtrTest, NullPointersAreValidAndFreeOnlyTheirCell)
{
    Common::shared_ptr<Tracked> none;
    Common::shared_ptr<Tracked> copy(none);
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_TRUE(none == copy);
    copy = Common::shared_ptr<Tracked>(new Tracked);
    // Overwriting with a null pointer still releases the object held before, which had one owner.
    copy = none;
    EXPECT_EQ(Tracked::deleted, 1);
}

TEST_F(SharedPtrTest, APointerToTheBaseDeletesThroughTheVirtualDestructor)
{
    {
        Common::shared_ptr<Derived> derived(new Derived);
        // The converted pointer joins the existing count instead of starting its own, so the
        // object survives the reset of the derived pointer.
        Common::shared_ptr<Tracked> base(derived);
        EXPECT_EQ(base.get(), derived.get());
        derived = Common::shared_ptr<Derived>();
        EXPECT_EQ(Tracked::deleted, 0);
    }
    EXPECT_EQ(Tracked::deleted, 1);
}

// The root device keeps its own pointer and a count cell that starts at 0, and every shared
// pointer to it is made with assign from those.
TEST_F(SharedPtrTest, AssignAdoptsAnOutsideCountCell)
{
    auto *root = new Tracked;
    auto *cell = new Common::SharedCount(0);
    {
        Common::shared_ptr<Tracked> first;
        first.assign(root, cell);
        EXPECT_EQ(cell->load(), 1);
        // Assigning the same pointer and cell again keeps the count at 1. A second pointer makes
        // it 2, and leaving the scope brings it to 0 and deletes root, so the test doesn't delete
        // it itself.
        first.assign(root, cell);
        EXPECT_EQ(cell->load(), 1);
        Common::shared_ptr<Tracked> second;
        second.assign(root, cell);
        EXPECT_EQ(cell->load(), 2);
        EXPECT_TRUE(first == second);
    }
    EXPECT_EQ(Tracked::deleted, 1);
}

TEST_F(SharedPtrTest, CopiesReleasedOnSeveralThreadsDeleteOnce)
{
    {
        Common::shared_ptr<Tracked> shared(new Tracked);
        std::vector<std::thread> workers;
        for (int t = 0; t < 4; ++t) {
            // The capture is by value, so each worker holds its own reference while its loop adds
            // and drops two more. A lost update of the count would delete the object too early,
            // more than once or not at all.
            workers.emplace_back([shared] {
                for (int i = 0; i < 20000; ++i) {
                    Common::shared_ptr<Tracked> copy(shared);
                    Common::shared_ptr<Tracked> other;
                    other = copy;
                }
            });
        }
        for (std::thread &worker : workers)
            worker.join();
        EXPECT_EQ(Tracked::deleted, 0);
    }
    EXPECT_EQ(Tracked::deleted, 1);
}

} // namespace
