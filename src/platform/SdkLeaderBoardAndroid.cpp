/*
 * Scores and board names are passed to static Java methods that are looked up on each call.
 */
#include "platform/SdkLeaderBoardAndroid.h"

#include "engine/host/JavaMethod.h"
#include "engine/host/JavaString.h"

using brisk::JavaMethod;
using brisk::JavaString;

void SdkLeaderBoardAndroid::uploadScore(int score, const std::string& board) {
    const JavaMethod method = JavaMethod::findStatic(kJavaClass, "uploadScore", "(ILjava/lang/String;)V");
    // The lookup is tested before the Java string is built, since the string uses the env taken
    // from the method.
    if (method) method.callVoid(static_cast<jint>(score), JavaString(method.env(), board));
}

void SdkLeaderBoardAndroid::openBoards(const std::string& board) {
    const JavaMethod method = JavaMethod::findStatic(kJavaClass, "openBoards", "(Ljava/lang/String;)V");
    if (method) method.callVoid(JavaString(method.env(), board));
}
