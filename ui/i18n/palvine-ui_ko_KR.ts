<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR" sourcelanguage="en_US">
<context>
    <name>AboutScreenForm</name>
    <message>
        <source>About</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>뒤로</translation>
    </message>
    <message>
        <source>EULA</source>
        <translation>사용권 계약</translation>
    </message>
    <message>
        <source>Privacy Policy</source>
        <translation>개인정보 처리방침</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>버전 %1</translation>
    </message>
    <message>
        <source>All rights reserved.
Copyright © 2025 Morvantine</source>
        <translation>모든 권리 보유.
Copyright © 2025 Morvantine</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm</name>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>Delete Profile?</source>
        <translation>프로필을 삭제하시겠습니까?</translation>
    </message>
</context>
<context>
    <name>ConfirmationForm2</name>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>InitialScreenForm</name>
    <message>
        <source>Don't set it up</source>
        <translation>설정하지 않음</translation>
    </message>
    <message>
        <source>Network Profile</source>
        <translation>네트워크 프로필</translation>
    </message>
    <message>
        <source>Set up network profile</source>
        <translation>네트워크 프로필 설정</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>%1 Logs</source>
        <translation>%1 로그</translation>
    </message>
    <message>
        <source>Application Logs Attached</source>
        <translation>애플리케이션 로그 첨부됨</translation>
    </message>
    <message>
        <source>Error occurred in an attempt to send.\nDo you want to save logs as zip to send later ?</source>
        <translation>전송하는 중에 오류가 발생했습니다.\n나중에 보낼 수 있도록 로그를 zip 파일로 저장하시겠습니까?</translation>
    </message>
    <message>
        <source>The logs could not be saved to %1.</source>
        <translation>로그를 %1에 저장할 수 없습니다.</translation>
    </message>
    <message>
        <source>The list of network profiles has changed. Please try again.</source>
        <translation>네트워크 프로필 목록이 변경되었습니다. 다시 시도하세요.</translation>
    </message>
    <message>
        <source>Unable to delete the network profile. Please try again later.</source>
        <translation>네트워크 프로필을 삭제할 수 없습니다. 나중에 다시 시도하세요.</translation>
    </message>
</context>
<context>
    <name>NoProfilesForm</name>
    <message>
        <source>Contact your Administrator for provisioning link</source>
        <translation>프로비저닝 링크는 관리자에게 문의하세요</translation>
    </message>
    <message>
        <source>No network profiles configured</source>
        <translation>구성된 네트워크 프로필이 없습니다</translation>
    </message>
</context>
<context>
    <name>ProcessingScreenForm</name>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>다시 시도</translation>
    </message>
</context>
<context>
    <name>ProfileItemForm</name>
    <message>
        <source>Delete</source>
        <translation>삭제</translation>
    </message>
    <message>
        <source>Expires on %1</source>
        <translation>만료일: %1</translation>
    </message>
    <message>
        <source>Last updated: %1</source>
        <translation>마지막 업데이트: %1</translation>
    </message>
    <message>
        <source>Last updated: %1 days ago</source>
        <translation>마지막 업데이트: %1일 전</translation>
    </message>
    <message>
        <source>Last updated: %1 weeks ago</source>
        <translation>마지막 업데이트: %1주 전</translation>
    </message>
    <message>
        <source>Last updated: 1 week ago</source>
        <translation>마지막 업데이트: 1주 전</translation>
    </message>
    <message>
        <source>Last updated: today</source>
        <translation>마지막 업데이트: 오늘</translation>
    </message>
    <message>
        <source>Last updated: yesterday</source>
        <translation>마지막 업데이트: 어제</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>새로 고침</translation>
    </message>
    <message>
        <source>Refresh?</source>
        <translation>새로 고침?</translation>
    </message>
</context>
<context>
    <name>ProfileScreenForm</name>
    <message>
        <source>About</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Network Profiles</source>
        <translation>네트워크 프로필 목록</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>로그 보내기</translation>
    </message>
</context>
<context>
    <name>ProgressAreaFailedForm</name>
    <message>
        <source>Attention!</source>
        <translation>주의!</translation>
    </message>
    <message>
        <source>Click Retry to set up the network profile</source>
        <translation>네트워크 프로필을 설정하려면 [다시 시도]를 클릭하세요</translation>
    </message>
    <message>
        <source>Error encountered while connecting to server</source>
        <translation>서버에 연결하는 중 오류가 발생했습니다</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>로그 보내기</translation>
    </message>
</context>
<context>
    <name>ProgressAreaForm</name>
    <message>
        <source>All done. You're good to go!</source>
        <translation>모두 완료되었습니다. 이제 사용할 수 있습니다!</translation>
    </message>
    <message>
        <source>Configuring...</source>
        <translation>구성 중...</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>연결 중...</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>다운로드 중...</translation>
    </message>
    <message>
        <source>Welcome!</source>
        <translation>환영합니다!</translation>
    </message>
    <message>
        <source>Your Network profile is being provisioned</source>
        <translation>네트워크 프로필을 프로비저닝하는 중입니다</translation>
    </message>
</context>
<context>
    <name>SelfServiceForm</name>
    <message>
        <source>About</source>
        <translation>정보</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>뒤로</translation>
    </message>
    <message>
        <source>Send Logs</source>
        <translation>로그 보내기</translation>
    </message>
</context>
<context>
    <name>SelfServiceItemForm</name>
    <message>
        <source>Expired</source>
        <translation>만료됨</translation>
    </message>
</context>
<context>
    <name>StepAreaForm</name>
    <message>
        <source>Configuring profile</source>
        <translation>프로필 구성</translation>
    </message>
    <message>
        <source>Connecting to server</source>
        <translation>서버에 연결</translation>
    </message>
    <message>
        <source>Downloading profile</source>
        <translation>프로필 다운로드</translation>
    </message>
</context>
</TS>
